#include "platform/win32/win32_file_system.h"

#include <algorithm>
#include <string_view>

#include "platform/win32/folder_listing.h"
#include "platform/win32/handle_info.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/refusals.h"
#include "platform/win32/stale_temporaries.h"
#include "platform/win32/wide_path.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/win32_input_file.h"
#include "platform/win32/win32_output_file.h"
#include "platform/win32/windows_api.h"

namespace zandrel {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr std::size_t kCopyBuffer = 1024 * 1024;

// Windows handles are cheap, and each folder on the way past the chain costs an opening at every
// call, so the chain reaches deeper than trees go; outputs are opened by their path, so a call
// holds every folder on its way.
constexpr HeldBounds kHeldBounds{
    .max_held = 4096, .outermost = 4096, .max_recent = 16, .whole_way = true};

// Copies what is left of the open `in` (the file `source`, in the state `opened` when it was
// opened) to `out` and closes it; a source cut short, grown or written to meanwhile gives no copy.
Status CopyContents(HANDLE in, const std::string& source, const std::optional<FileState>& opened,
                    Win32OutputFile& out, unsigned code_page) {
  // A buffer no larger than the file needs (see Win32InputFile::Read).
  LARGE_INTEGER source_size{};
  ::GetFileSizeEx(in, &source_size);
  const std::uint64_t wanted = static_cast<std::uint64_t>(source_size.QuadPart) + 1;
  std::string buffer(std::clamp<std::uint64_t>(wanted, kSmallestRead, kCopyBuffer), '\0');
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
      const Status failed = Failure(FsAction::kRead, source, ::GetLastError(), code_page);
      out.Abandon();
      return failed;
    }
    if (read == 0) {
      if (Status same = CheckUnchanged(in, source, opened); !same.ok()) {
        out.Abandon();
        return same;
      }
      break;
    }
    if (!WriteAll(out.handle(), buffer.data(), read)) {
      out.Fail(::GetLastError());
      break;
    }
  }
  return out.Close();
}

}  // namespace

Win32FileSystem::Win32FileSystem(unsigned code_page, LeftOut left_out)
    : code_page_(code_page),
      rules_{'\\', CodePageOf(code_page), 255, true},
      left_out_(std::move(left_out)),
      opener_(code_page),
      held_(opener_, kHeldBounds) {}

StatusOr<std::unique_ptr<InputFile>> Win32FileSystem::OpenRead(const std::string& path) {
  StatusOr<HANDLE> file = OpenSourceFile(path);
  if (!file) return file.status();
  const unsigned permissions = PermissionsOf(*file);
  return std::unique_ptr<InputFile>(
      std::make_unique<Win32InputFile>(*file, path, permissions, code_page_));
}

Status Win32FileSystem::HoldRoot(const std::string& folder, bool source) {
  const StatusOr<std::wstring> wide = WidePath(folder, FsAction::kCreateFolder, code_page_);
  if (!wide) return wide.status();
  if (held_.Mark(*wide, source)) return Status::Ok();
  const StatusOr<FolderHandle> root =
      OpenHeldRoot(*wide, FsAction::kCreateFolder, folder, code_page_);
  if (!root) return root.status();
  // Asked once: a volume query costs Wine a walk of the whole path.
  held_.Hold(*wide, *root, source, VolumeOf(reinterpret_cast<HANDLE>(*root)));
  return Status::Ok();
}

Status Win32FileSystem::HoldOutputRoot(const std::string& folder) {
  return HoldRoot(folder, false);
}

void Win32FileSystem::ReleaseOutputRoots() { held_.Release(); }

Status Win32FileSystem::HoldSourceRoot(const std::string& folder) { return HoldRoot(folder, true); }

void Win32FileSystem::ReleaseSourceRoots() { held_.ReleaseSources(); }

StatusOr<void*> Win32FileSystem::OpenSourceFile(const std::string& path) {
  const StatusOr<Reached> reached = Reach(path, FsAction::kRead, false, true);
  if (!reached) return reached.status();
  if (!reached->way.below_root()) {
    return OpenSource(reached->wide, path, FsAction::kRead, code_page_);
  }
  const StatusOr<FolderHandle> opened =
      OpenEntryBelow(reached->way.last(), NameOf(reached->wide), GENERIC_READ, FILE_SEQUENTIAL_ONLY,
                     FsAction::kRead, path, code_page_);
  if (!opened) return opened.status();
  OwnedHandle file(reinterpret_cast<HANDLE>(*opened));
  const std::optional<FILE_ATTRIBUTE_TAG_INFO> tag = AttributesOf(file.get());
  if (!tag) return Failure(FsAction::kRead, path, ::GetLastError(), code_page_);
  if (Status regular = RefuseUnlessRegular(file.get(), *tag, FsAction::kRead, path);
      !regular.ok()) {
    return regular;
  }
  return static_cast<void*>(file.Release());
}

auto Win32FileSystem::Reach(const std::string& path, FsAction action, bool new_name,
                            bool sources_only) -> StatusOr<Reached> {
  StatusOr<std::wstring> wide = WidePath(path, action, code_page_);
  if (!wide) return wide.status();
  if (new_name) {
    if (Status reserved = RefuseReservedName(*wide, path, action); !reserved.ok()) return reserved;
  }
  StatusOr<HeldFolders<wchar_t>::Way> way = held_.Reach(*wide, action, path, sources_only);
  if (!way) return way.status();
  return Reached{std::move(*wide), std::move(*way)};
}

StatusOr<std::unique_ptr<OutputFile>> Win32FileSystem::OpenWrite(const std::string& path,
                                                                 unsigned /*permissions*/) {
  const StatusOr<Reached> reached = Reach(path, FsAction::kWrite, true);
  if (!reached) return reached.status();
  StatusOr<std::unique_ptr<Win32OutputFile>> out =
      OpenOutput(reached->wide, path, code_page_, nullptr);
  if (!out) return out.status();
  return std::unique_ptr<OutputFile>(std::move(*out));
}

Status Win32FileSystem::Remove(const std::string& path) {
  const StatusOr<Reached> reached = Reach(path, FsAction::kRemove);
  if (!reached) return reached.status();
  if (!::DeleteFileW(reached->wide.c_str())) {
    return Failure(FsAction::kRemove, path, ::GetLastError(), code_page_);
  }
  return Status::Ok();
}

Status Win32FileSystem::RemoveFolder(const std::string& path) {
  const StatusOr<Reached> reached = Reach(path, FsAction::kRemove);
  if (!reached) return reached.status();
  const std::wstring& wide = reached->wide;
  // A folder held open without sharing deletion could not go.
  const bool was_root = held_.Forget(wide, true);
  if (!::RemoveDirectoryW(wide.c_str())) {
    const DWORD error = ::GetLastError();
    if (was_root) {
      if (const auto root = OpenHeldRoot(wide, FsAction::kRemove, path, code_page_)) {
        held_.Hold(wide, *root, false, VolumeOf(reinterpret_cast<HANDLE>(*root)));
      }
    }
    return Failure(FsAction::kRemove, path, error, code_page_);
  }
  return Status::Ok();
}

Status Win32FileSystem::CopyFile(const std::string& source, const std::string& destination) {
  StatusOr<HANDLE> opened_in = OpenSourceFile(source);
  if (!opened_in) return opened_in.status();
  OwnedHandle in(*opened_in);
  const std::optional<FileId> in_id = IdentityOf(in.get(), source, EntryKind::kFile);
  if (!in_id) return Failure(FsAction::kRead, source, ::GetLastError(), code_page_);
  const StatusOr<Reached> reached = Reach(destination, FsAction::kWrite, true);
  if (!reached) return reached.status();
  // A file there is replaced unless it is the source itself.
  const ReplacedCheck not_the_source = [&](HANDLE there) {
    const std::optional<FileId> out = IdentityOf(there, destination, EntryKind::kFile);
    if (!out) return Failure(FsAction::kWrite, destination, ::GetLastError(), code_page_);
    return *out == *in_id ? SameAsSource(destination) : Status::Ok();
  };
  StatusOr<std::unique_ptr<Win32OutputFile>> out =
      OpenOutput(reached->wide, destination, code_page_, not_the_source);
  if (!out) return out.status();
  return CopyContents(in.get(), source, StateOf(in.get()), **out, code_page_);
}

Status Win32FileSystem::CreateFolder(const std::string& path, unsigned permissions) {
  (void)permissions;  // a folder takes the access its parent passes on
  const StatusOr<Reached> reached = Reach(path, FsAction::kCreateFolder, true);
  if (!reached) return reached.status();
  if (reached->way.below_root()) {
    // Made from the folder that holds it, and held at once for what goes in it next.
    return held_.Create(reached->way, NameOf(reached->wide), FsAction::kCreateFolder, path);
  }
  if (!::CreateDirectoryW(reached->wide.c_str(), nullptr)) {
    return Failure(FsAction::kCreateFolder, path, ::GetLastError(), code_page_);
  }
  return Status::Ok();
}

auto Win32FileSystem::OpenListed(const std::string& path) -> StatusOr<ListedFolder> {
  const StatusOr<Reached> reached = Reach(path, FsAction::kList, false, true);
  if (!reached) return reached.status();
  if (!reached->way.below_root()) {
    // By its path: a root of sources itself is held, it cannot be swapped meanwhile.
    OwnedHandle folder(::CreateFileW(reached->wide.c_str(), FILE_LIST_DIRECTORY, kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder.ok()) return Failure(FsAction::kList, path, ::GetLastError(), code_page_);
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(folder.get(), &info)) {
      return Failure(FsAction::kList, path, ::GetLastError(), code_page_);
    }
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return NotAFolder(path);
    return ListedFolder{folder.Release(), info.dwVolumeSerialNumber};
  }
  // Opened from the folder that holds it, and refused when it is a link.
  const StatusOr<FolderHandle> opened =
      OpenEntryBelow(reached->way.last(), NameOf(reached->wide), FILE_LIST_DIRECTORY, 0,
                     FsAction::kList, path, code_page_);
  if (!opened) return opened.status();
  OwnedHandle folder(reinterpret_cast<HANDLE>(*opened));
  const std::optional<FILE_ATTRIBUTE_TAG_INFO> tag = AttributesOf(folder.get());
  if (!tag) return Failure(FsAction::kList, path, ::GetLastError(), code_page_);
  if (IsLink(*tag)) return LinkRefused(FsAction::kList, path);
  if (!(tag->FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return NotAFolder(path);
  std::optional<std::uint64_t> volume = reached->way.volume();
  if (!volume) volume = VolumeOf(folder.get());
  if (!volume) return Failure(FsAction::kList, path, ::GetLastError(), code_page_);
  return ListedFolder{folder.Release(), *volume};
}

StatusOr<std::vector<FolderEntry>> Win32FileSystem::ListFolder(const std::string& path) {
  const StatusOr<ListedFolder> listed_folder = OpenListed(path);
  if (!listed_folder) return listed_folder.status();
  const OwnedHandle folder(listed_folder->handle);
  const std::uint64_t volume = listed_folder->volume;
  // Its files are on its volume: their identities need no volume query of their own.
  volumes_.Remember(path, volume);
  std::vector<FolderEntry> entries;
  const auto take = [&](Listed& listed) {
    FolderEntry& entry = listed.entry;
    if (!entry.refused.ok() && left_out_) left_out_(entry.refused);
    if (listed.file_link) {
      // A link counts as the regular file it leads to (only asked, never read through).
      const std::optional<PathInfo> target = QueryPath(path + '\\' + entry.name, false);
      if (target && target->kind == EntryKind::kFile) {
        entry.kind = EntryKind::kFile;
        entry.id = target->id;
      }
    }
    entries.push_back(std::move(entry));
  };
  if (Status read = ForEachListed(folder.get(), path, volume, code_page_, take); !read.ok()) {
    return read;
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

std::optional<FileId> Win32FileSystem::IdentityOf(void* file, const std::string& path,
                                                  EntryKind kind,
                                                  std::optional<std::uint64_t> volume_known) {
  const std::optional<std::uint64_t> index = IndexOf(file);
  if (!index) return std::nullopt;
  if (volume_known) return FileId{*volume_known, *index};
  // A file lies on the volume of the folder that holds it; only a folder can be a mount point.
  // So the serial number is asked once per folder of files, the costly part of an identity.
  const std::size_t sep = FindLastChar(path, '\\', rules_.code_page);
  const std::string_view folder =
      sep == std::string::npos ? std::string_view() : std::string_view(path).substr(0, sep);
  const bool cached = kind != EntryKind::kFolder && !folder.empty();
  if (cached) {
    if (const std::optional<std::uint64_t> serial = volumes_.Find(folder)) {
      return FileId{*serial, *index};
    }
  }
  const std::optional<std::uint64_t> volume = VolumeOf(file);
  if (!volume) return std::nullopt;
  if (cached) volumes_.Remember(std::string(folder), *volume);
  return FileId{*volume, *index};
}

std::optional<PathInfo> Win32FileSystem::QueryPath(const std::string& path, bool entry) {
  const StatusOr<std::wstring> wide = WidePath(path, FsAction::kRead, code_page_);
  if (!wide) return std::nullopt;
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (entry ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  OwnedHandle file(::CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                 OPEN_EXISTING, flags, nullptr));
  if (!file.ok()) return std::nullopt;
  return InfoOf(file.get(), path, entry, std::nullopt);
}

std::optional<PathInfo> Win32FileSystem::InfoOf(void* file, const std::string& path, bool entry,
                                                std::optional<std::uint64_t> volume) {
  const std::optional<FILE_ATTRIBUTE_TAG_INFO> tag = AttributesOf(file);
  if (!tag) return std::nullopt;
  PathInfo info{KindOf(file, *tag, entry), {}};
  const std::optional<FileId> id = IdentityOf(file, path, info.kind, volume);
  if (!id) return std::nullopt;
  info.id = *id;
  FILE_BASIC_INFO times{};
  if (::GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times)) {
    info.change_time = times.ChangeTime.QuadPart;
  }
  LARGE_INTEGER size{};
  if (info.kind == EntryKind::kFile && ::GetFileSizeEx(file, &size)) {
    info.size = static_cast<std::uint64_t>(size.QuadPart);
  }
  return info;
}

std::optional<PathInfo> Win32FileSystem::EntryBelow(const Reached& reached,
                                                    const std::string& path) {
  // A folder held is asked through its handle: an opening costs Wine a walk of the whole path.
  if (const auto held = held_.HeldAt(reached.wide)) {
    return InfoOf(reinterpret_cast<HANDLE>(held->handle()), path, true, reached.way.volume());
  }
  const StatusOr<FolderHandle> opened =
      OpenEntryBelow(reached.way.last(), NameOf(reached.wide), FILE_READ_ATTRIBUTES, 0,
                     FsAction::kRead, path, code_page_);
  if (!opened) return std::nullopt;
  const OwnedHandle file(reinterpret_cast<HANDLE>(*opened));
  return InfoOf(file.get(), path, true, reached.way.volume());
}

std::optional<PathInfo> Win32FileSystem::Query(const std::string& path) {
  const StatusOr<Reached> reached = Reach(path, FsAction::kRead, false, true);
  if (!reached) return std::nullopt;
  if (!reached->way.below_root()) return QueryPath(path, false);
  return EntryBelow(*reached, path);  // below a root of sources a link is not followed
}

std::optional<PathInfo> Win32FileSystem::QueryEntry(const std::string& path) {
  const StatusOr<Reached> reached = Reach(path, FsAction::kRead);
  if (!reached) return std::nullopt;
  if (!reached->way.below_root()) return QueryPath(path, true);
  return EntryBelow(*reached, path);
}

std::size_t Win32FileSystem::RemoveStaleTemporaries(const std::string& folder) {
  // The way to an entry of the folder: each folder up to the folder itself checked and held.
  const StatusOr<Reached> reached = Reach(folder + "\\.zandrel-", FsAction::kList);
  if (!reached) return 0;
  std::wstring wide = reached->wide;
  wide.resize(wide.rfind(L'\\'));
  return RemoveStaleTemporariesIn(wide);
}

}  // namespace zandrel
