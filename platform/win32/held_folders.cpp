/*
 * Walks from a held root down to the parent of a path, opening each folder through the handle of
 * the one above it, so that the object checked is the very one that stays open. Check leaves the
 * folder it reached in last_parent_ and last_depth_, and CreateInLastParent goes on from there. A
 * handle belongs to roots_, to chain_ up to max_held_ deep, or past that to the caller's Way,
 * which must then outlive the use of LastParent().
 */
#include "platform/win32/held_folders.h"

#include <windows.h>
// winternl.h needs windows.h first.
#include <winternl.h>

#include <algorithm>

namespace zandrel {
namespace {

// Reading and traversing take part in sharing, so a holder that does not share deletion keeps
// the folder from being renamed or removed; attributes alone would not.
constexpr DWORD kHoldAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// True when `path` lies below `folder`.
bool IsBelow(std::wstring_view path, std::wstring_view folder) {
  return path.size() > folder.size() + 1 && path[folder.size()] == L'\\' &&
         SameIgnoringCase(path.substr(0, folder.size()), folder);
}

// Opens the entry `name` of the open folder `parent` as a folder to hold, a reparse point not
// followed, or with `create` makes it a new folder; 0 or the system's error.
DWORD OpenBelow(HANDLE parent, std::wstring_view name, HANDLE& handle, bool create = false) {
  UNICODE_STRING text;
  // The length counts bytes, 6 for a name of three characters, and no closing null is needed, so a
  // view into the middle of a path will do.
  text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.Buffer = const_cast<PWSTR>(name.data());
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, parent, nullptr);
  IO_STATUS_BLOCK io{};
  constexpr ULONG kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
  // FILE_OPEN_REPARSE_POINT opens a link itself, so that Check can read its tag. Only creation
  // asks for a directory; an existing file is opened too, and Check refuses it.
  constexpr ULONG kOptions =
      FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_OPEN_REPARSE_POINT;
  const NTSTATUS status =
      ::NtCreateFile(&handle, kHoldAccess, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, kShare,
                     create ? FILE_CREATE : FILE_OPEN,
                     create ? kOptions | FILE_DIRECTORY_FILE : kOptions, nullptr, 0);
  if (status >= 0) return 0;
  handle = INVALID_HANDLE_VALUE;
  return ::RtlNtStatusToDosError(status);
}

}  // namespace

bool IsLinkTag(unsigned long tag) { return (tag & 0x20000000u) != 0; }

HeldFolders::Way::~Way() {
  for (void* handle : handles_) ::CloseHandle(handle);
}

unsigned long HeldFolders::Hold(const std::wstring& folder) {
  std::wstring name = folder;
  while (!name.empty() && name.back() == L'\\') name.pop_back();
  for (const Folder& root : roots_) {
    if (root.name == name) return 0;
  }
  // Opened as given, not by the trimmed name: without its last '\', the root of a drive would name
  // the volume instead of the folder.
  const HANDLE handle =
      ::CreateFileW(folder.c_str(), kHoldAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ::GetLastError();
  roots_.push_back({std::move(name), handle});
  return 0;
}

void HeldFolders::Release() {
  Truncate(0);
  for (Folder& root : roots_) ::CloseHandle(root.handle);
  roots_.clear();
  chain_root_ = 0;
}

std::size_t HeldFolders::RootOf(std::wstring_view path) const {
  std::size_t best = roots_.size();
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    // Roots may nest: with \\?\C:\a and \\?\C:\a\b held, \\?\C:\a\b\c\f gets the longer one.
    if (IsBelow(path, roots_[i].name) &&
        (best == roots_.size() || roots_[i].name.size() > roots_[best].name.size())) {
      best = i;
    }
  }
  return best;
}

void HeldFolders::Truncate(std::size_t depth) {
  for (std::size_t i = depth; i < chain_.size(); ++i) ::CloseHandle(chain_[i].handle);
  // Only shrinks: depth can exceed the cache when deeper folders belong to a Way, and resize would
  // then add entries without a handle.
  if (depth < chain_.size()) chain_.resize(depth);
}

std::optional<HeldFolders::Refusal> HeldFolders::Check(const std::wstring& path, Way& way) {
  // Cleared first, so that a refusal, or a path under no root, leaves no parent from an earlier
  // call.
  last_parent_ = nullptr;
  const std::size_t root = RootOf(path);
  if (root == roots_.size()) return std::nullopt;
  if (chain_root_ != root) {
    Truncate(0);
    chain_root_ = root;
  }
  const std::size_t last = path.rfind(L'\\');
  std::size_t depth = 0;
  HANDLE parent = roots_[root].handle;
  for (std::size_t pos = roots_[root].name.size() + 1; pos < last;) {
    const std::size_t end = std::min(path.find(L'\\', pos), last);
    if (end == pos) {  // an empty component
      ++pos;
      continue;
    }
    const std::wstring_view name(path.data() + pos, end - pos);
    // With a and b cached from a\b\f, the path a\c\g reuses a, closes b and opens c from a. A name
    // in another case does not match and is opened again.
    if (depth < chain_.size() && chain_[depth].name == name) {
      parent = chain_[depth].handle;
      ++depth;
      pos = end + 1;
      continue;
    }
    Truncate(depth);
    // Reached from the folder before it, so nothing above can be swapped in between.
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (DWORD error = OpenBelow(parent, name, handle); error != 0) {
      // A folder on the way that is not there: the path is not found, as the system says it.
      if (error == ERROR_FILE_NOT_FOUND) error = ERROR_PATH_NOT_FOUND;
      return Refusal{error, {}};
    }
    FILE_ATTRIBUTE_TAG_INFO tag{};
    std::optional<Refusal> refusal;
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
      refusal = Refusal{::GetLastError(), {}};
    } else if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(tag.ReparseTag)) {
      refusal = Refusal{0, std::wstring(name)};
    } else if (!(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      refusal = Refusal{ERROR_DIRECTORY, {}};
    }
    if (refusal) {
      ::CloseHandle(handle);
      return refusal;
    }
    if (depth < max_held_) {
      chain_.push_back({std::wstring(name), handle});
    } else {
      way.handles_.push_back(handle);
    }
    parent = handle;
    ++depth;
    pos = end + 1;
  }
  last_parent_ = parent;
  last_depth_ = depth;
  return std::nullopt;
}

unsigned long HeldFolders::CreateInLastParent(std::wstring_view name, Way& way) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (const DWORD error = OpenBelow(last_parent_, name, handle, true); error != 0) return error;
  if (last_depth_ < max_held_) {
    // Check does not drop cached folders deeper than its path: after a\b\f, checking x leaves a
    // and b cached. They must go before x takes depth 0.
    Truncate(last_depth_);
    chain_.push_back({std::wstring(name), handle});
  } else {
    way.handles_.push_back(handle);
  }
  last_parent_ = handle;
  ++last_depth_;
  return 0;
}

bool HeldFolders::Forget(const std::wstring& path) {
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    if (!SameIgnoringCase(path, roots_[i].name)) continue;
    if (chain_root_ == i) Truncate(0);
    ::CloseHandle(roots_[i].handle);
    roots_.erase(roots_.begin() + static_cast<std::ptrdiff_t>(i));
    // Erasing moves the later roots down: with the cache at root 2, removing root 0 makes it root
    // 1.
    if (chain_root_ > i) {
      --chain_root_;
    } else if (chain_root_ == i) {
      chain_root_ = roots_.size();
    }
    return true;
  }
  if (chain_root_ >= roots_.size() || !IsBelow(path, roots_[chain_root_].name)) return false;
  std::wstring held = roots_[chain_root_].name;
  // Rebuilds the full path of each cached folder in turn; at a match, that folder and those below
  // it are closed, while those above stay held.
  for (std::size_t depth = 0; depth < chain_.size() && held.size() < path.size(); ++depth) {
    held += L'\\';
    held += chain_[depth].name;
    if (SameIgnoringCase(held, path)) {
      Truncate(depth);
      break;
    }
  }
  return false;
}

}  // namespace zandrel
