#include "platform/win32/win32_file_system.h"

#include <windows.h>
// winternl.h needs windows.h first.
#include <winternl.h>
#undef CopyFile  // the interface's own name, not the macro of the A/W calls

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/messages.h"
#include "platform/win32/long_path.h"
#include "platform/win32/stale_temporaries.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace zandrel {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr std::size_t kWriteBuffer = 256 * 1024;
constexpr std::size_t kCopyBuffer = 1024 * 1024;
constexpr std::size_t kListBuffer = 64 * 1024;
constexpr DWORD kMaxTransfer = 1u << 30;
constexpr std::size_t kVolumeFolders = 4096;
constexpr std::uint64_t kSmallestRead = 16 * 1024;

// Closes its handle when it goes.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.Release();
    }
    return *this;
  }
  ~Handle() { Close(); }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  bool Close() { return !ok() || ::CloseHandle(Release()) != 0; }

 private:
  HANDLE handle_;
};

bool WriteAll(HANDLE file, const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, kMaxTransfer));
    DWORD written = 0;
    if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

// The attributes and reparse tag of the open `file`; cheap, unlike a volume query.
std::optional<FILE_ATTRIBUTE_TAG_INFO> AttributesOf(HANDLE file) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag)) {
    return std::nullopt;
  }
  return tag;
}

// What the open `file` is; `entry` treats a link's reparse point as kOther.
EntryKind KindOf(HANDLE file, const FILE_ATTRIBUTE_TAG_INFO& tag, bool entry) {
  if (entry && (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(tag.ReparseTag)) {
    return EntryKind::kOther;
  }
  if (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::kFolder;
  return ::GetFileType(file) == FILE_TYPE_DISK ? EntryKind::kFile : EntryKind::kOther;
}

// The file index of the open `file`, without the volume (which costs a query of its own).
std::optional<std::uint64_t> IndexOf(HANDLE file) {
  IO_STATUS_BLOCK io{};
  FILE_INTERNAL_INFORMATION info{};
  if (::NtQueryInformationFile(file, &io, &info, sizeof info, FileInternalInformation) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(info.IndexNumber.QuadPart);
}

std::optional<std::uint64_t> VolumeOf(HANDLE file) {
  DWORD serial = 0;
  if (!::GetVolumeInformationByHandleW(file, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) {
    return std::nullopt;
  }
  return serial;
}

// What tells that an open file changed: its size, last write time and change time.
struct FileState {
  std::int64_t size = 0;
  std::int64_t written = 0;
  std::int64_t changed = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
};

// The state of the open file `file`; nullopt when the system does not tell it.
std::optional<FileState> StateOf(HANDLE file) {
  FILE_BASIC_INFO basic;
  LARGE_INTEGER size;
  if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
      !::GetFileSizeEx(file, &size)) {
    return std::nullopt;
  }
  return FileState{size.QuadPart, basic.LastWriteTime.QuadPart, basic.ChangeTime.QuadPart};
}

Status ChangedWhileRead(const std::string& path) {
  return Status(FsAction::kRead, FsCode::kSystem, path,
                std::string(platform_text::kChangedWhileRead));
}

// Ok while the open file `file` (named `path`) is in the state `opened`, or where the system
// told no state; the failure of a file that changed while it was read otherwise.
Status CheckUnchanged(HANDLE file, const std::string& path,
                      const std::optional<FileState>& opened) {
  if (!opened || StateOf(file) == opened) return Status::Ok();
  return ChangedWhileRead(path);
}

// A file being read; an end met before its size at opening, or a size or time changed by then,
// is a change Check() reports.
class Win32InputFile final : public InputFile {
 public:
  Win32InputFile(HANDLE file, std::string path, unsigned permissions, unsigned code_page)
      : file_(file),
        path_(std::move(path)),
        permissions_(permissions),
        code_page_(code_page),
        opened_(StateOf(file)) {
    LARGE_INTEGER bytes;
    if (::GetFileSizeEx(file, &bytes)) left_ = size_ = static_cast<std::uint64_t>(bytes.QuadPart);
  }
  StatusOr<std::size_t> Read(char* buffer, std::size_t size) override {
    DWORD read = 0;
    // No more than the file holds (and a little, to see its end): Wine makes every page of the
    // buffer given to a read present, which costs more than the read of a small file.
    const std::uint64_t want = std::max<std::uint64_t>(left_ + 1, kSmallestRead);
    const DWORD chunk = static_cast<DWORD>(std::min<std::uint64_t>({size, want, kMaxTransfer}));
    if (!::ReadFile(file_.get(), buffer, chunk, &read, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_HANDLE_EOF) {
        return Status(FsAction::kRead, FsCode::kSystem, path_, ErrorText(error, code_page_));
      }
      read = 0;
    }
    if (read == 0 && left_ > 0 && chunk > 0) cut_short_ = true;
    left_ -= std::min<std::uint64_t>(left_, read);
    return std::size_t{read};
  }
  unsigned Permissions() const override { return permissions_; }
  std::uint64_t Size() const override { return size_; }
  Status Check() const override {
    return cut_short_ ? ChangedWhileRead(path_) : CheckUnchanged(file_.get(), path_, opened_);
  }
  // An end met early stays a change.
  Status Rewind() override {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN)) {
      return Status(FsAction::kRead, FsCode::kSystem, path_,
                    ErrorText(::GetLastError(), code_page_));
    }
    left_ = size_;
    return Status::Ok();
  }

 private:
  std::uint64_t size_ = 0;  // what the file held at its opening
  std::uint64_t left_ = 0;  // what the file held at its opening, less what was read
  Handle file_;
  std::string path_;
  unsigned permissions_;
  unsigned code_page_;
  std::optional<FileState> opened_;  // as the file was at its opening
  bool cut_short_ = false;           // its end came before its size at opening
};

}  // namespace

// A file being written: new at its own name, or, when `temp` is set, a temporary beside the file
// `target` that Close() moves over it.
class Win32OutputFile final : public OutputFile {
 public:
  Win32OutputFile(HANDLE file, std::string path, unsigned code_page, std::wstring temp = {},
                  std::wstring target = {})
      : file_(file),
        path_(std::move(path)),
        code_page_(code_page),
        temp_(std::move(temp)),
        target_(std::move(target)) {
    buffer_.reserve(kWriteBuffer);
  }
  ~Win32OutputFile() override {
    if (file_.ok()) Abandon();
  }
  HANDLE handle() const { return file_.get(); }
  bool Replaces() const override { return !temp_.empty(); }
  Status Write(std::string_view bytes) override {
    if (!status_.ok()) return status_;
    if (buffer_.size() + bytes.size() > kWriteBuffer) {
      if (!Flush()) return status_;
      if (bytes.size() >= kWriteBuffer) {
        if (!WriteAll(file_.get(), bytes.data(), bytes.size())) Fail(::GetLastError());
        return status_;
      }
    }
    buffer_.append(bytes);
    return status_;
  }
  // Ranges go through Write (the default): small ones gather in the buffer, so a batch of many
  // short ranges costs a few WriteFile calls, not one each, which Wine makes dear.
  Status Close() override {
    if (status_.ok()) Flush();
    if (!file_.Close()) Fail(::GetLastError());
    if (!temp_.empty()) {
      if (status_.ok() &&
          !::MoveFileExW(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        Fail(::GetLastError());
      }
      if (!status_.ok()) ::DeleteFileW(temp_.c_str());  // the old file stays as it was
    }
    return status_;
  }
  void Abandon() override {
    if (file_.ok() && temp_.empty() && status_.ok()) Flush();  // a new file keeps what it got
    file_.Close();
    if (!temp_.empty()) ::DeleteFileW(temp_.c_str());
  }
  // Keeps the first failure, `error` as the system gives it.
  void Fail(DWORD error) {
    if (status_.ok()) {
      status_ = Status(FsAction::kWrite, CodeOf(error), path_, ErrorText(error, code_page_));
    }
  }

 private:
  bool Flush() {
    const bool written = WriteAll(file_.get(), buffer_.data(), buffer_.size());
    buffer_.clear();
    if (!written) Fail(::GetLastError());
    return written;
  }

  Handle file_;
  std::string path_;
  unsigned code_page_;
  std::wstring temp_;
  std::wstring target_;
  Status status_;
  std::string buffer_;
};

// Windows handles are cheap, and each folder on the way past the chain costs an opening at every
// call, so the chain reaches deeper than trees go; outputs are opened by their path, so a call
// holds every folder on its way.
constexpr HeldBounds kHeldBounds{
    .max_held = 4096, .outermost = 4096, .max_recent = 16, .whole_way = true};

Win32FileSystem::Win32FileSystem(unsigned code_page, LeftOut left_out)
    : code_page_(code_page),
      rules_{'\\', CodePageOf(code_page), 255, true},
      left_out_(std::move(left_out)),
      opener_(code_page),
      held_(opener_, kHeldBounds) {}

namespace {

// True when a name in the extended path `path` holds one of < > : " | ? * or a control character
// (the drive's own ':' and the "\\?\" prefix aside).
bool HoldsForbiddenCharacter(const std::wstring& path) {
  std::size_t start = 0;
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    start = 8;
  } else if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() >= 6 && path[5] == L':') {
    start = 6;
  } else {
    return false;  // a device or volume path: left to the system
  }
  for (std::size_t i = start; i < path.size(); ++i) {
    const wchar_t c = path[i];
    if (c < 0x20 || std::wstring_view(L"<>:\"|?*").find(c) != std::wstring_view::npos) return true;
  }
  return false;
}

// The wide, extended form of `path`, or the failure of `action` on it.
StatusOr<std::wstring> WidePath(const std::string& path, FsAction action, unsigned code_page) {
  std::optional<std::wstring> wide = WideOf(path, code_page);
  if (!wide || path.empty()) {
    return Status(action, FsCode::kSystem, path,
                  path.empty() ? "empty path"
                               : "the path is no text in code page " + std::to_string(code_page));
  }
  std::wstring extended = ExtendedPath(*wide);
  if (HoldsForbiddenCharacter(extended)) {
    // Through "\\?\" a ':' would name a stream of another file, "*" or "?" a pattern.
    return Status(action, FsCode::kSystem, path,
                  "the name holds a character that Windows does not allow in names");
  }
  return extended;
}

bool IsFolderAt(const std::wstring& wide) {
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Opens the regular file `wide` (`path` in bytes) for reading, or says why not, as `action`.
StatusOr<HANDLE> OpenSource(const std::wstring& wide, const std::string& path, FsAction action,
                            unsigned code_page) {
  Handle file(::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.ok()) {
    const DWORD error = ::GetLastError();
    if (IsFolderAt(wide)) return Status(action, FsCode::kNotRegularFile, path, "is a folder");
    return Failure(action, path, error, code_page);
  }
  const std::optional<FILE_ATTRIBUTE_TAG_INFO> tag = AttributesOf(file.get());
  if (!tag || KindOf(file.get(), *tag, false) != EntryKind::kFile) {
    return Status(action, FsCode::kNotRegularFile, path, "not a regular file");
  }
  return file.Release();
}

constexpr std::string_view kIsAFolder = "is a folder";
constexpr std::string_view kNotRegular = "not a regular file";
constexpr std::string_view kIsALink = "it is a link, which is not followed";
constexpr std::string_view kIsTheSource = "is the source itself";

Status NotAFolder(const std::string& path) {
  return Status(FsAction::kList, FsCode::kSystem, path, "not a folder");
}

// The last component of the extended path `wide`.
std::wstring_view NameOf(const std::wstring& wide) {
  const std::size_t sep = wide.rfind(L'\\');
  return sep == std::wstring::npos ? std::wstring_view(wide)
                                   : std::wstring_view(wide).substr(sep + 1);
}

// The refusal of a name that Windows reserves, as `action` on `path`; ok for any other.
Status RefuseReservedName(const std::wstring& wide, const std::string& path, FsAction action) {
  const std::optional<std::string_view> reason = ReservedNameReason(NameOf(wide));
  if (!reason) return Status::Ok();
  return Status(action, FsCode::kSystem, path, std::string(*reason));
}

// The attributes that a replacing file takes over from the file it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

unsigned PermissionsOf(HANDLE file) {
  const std::optional<FILE_ATTRIBUTE_TAG_INFO> tag = AttributesOf(file);
  return tag && (tag->FileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
}

}  // namespace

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
  Handle file(reinterpret_cast<HANDLE>(*opened));
  const std::optional<FILE_ATTRIBUTE_TAG_INFO> tag = AttributesOf(file.get());
  if (!tag) return Failure(FsAction::kRead, path, ::GetLastError(), code_page_);
  if ((tag->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(tag->ReparseTag)) {
    return Status(FsAction::kRead, FsCode::kNotRegularFile, path, std::string(kIsALink));
  }
  if (tag->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return Status(FsAction::kRead, FsCode::kNotRegularFile, path, std::string(kIsAFolder));
  }
  if (KindOf(file.get(), *tag, false) != EntryKind::kFile) {
    return Status(FsAction::kRead, FsCode::kNotRegularFile, path, std::string(kNotRegular));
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

auto Win32FileSystem::OpenOutput(const std::wstring& wide, const std::string& path,
                                 const FileId* source)
    -> StatusOr<std::unique_ptr<Win32OutputFile>> {
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
  constexpr DWORD kNew = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE file =
      ::CreateFileW(wide.c_str(), GENERIC_WRITE, kShare, nullptr, CREATE_NEW, kNew, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    return std::make_unique<Win32OutputFile>(file, path, code_page_);
  }
  const DWORD error = ::GetLastError();
  // Something is there: looked at without following a link and without opening it for writing.
  DWORD attributes = 0;
  {
    Handle there(::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                               OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    const std::optional<FILE_ATTRIBUTE_TAG_INFO> tag =
        there.ok() ? AttributesOf(there.get()) : std::nullopt;
    if (!tag) {
      return Failure(FsAction::kWrite, path, error, code_page_);
    }
    if ((tag->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(tag->ReparseTag)) {
      return Status(FsAction::kWrite, FsCode::kNotRegularFile, path, std::string(kIsALink));
    }
    if (tag->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      return Status(FsAction::kWrite, FsCode::kNotRegularFile, path, std::string(kIsAFolder));
    }
    if (::GetFileType(there.get()) != FILE_TYPE_DISK) {
      return Status(FsAction::kWrite, FsCode::kNotRegularFile, path, std::string(kNotRegular));
    }
    if (source != nullptr) {
      const std::optional<FileId> out = IdentityOf(there.get(), path, EntryKind::kFile);
      if (!out) {
        return Failure(FsAction::kWrite, path, ::GetLastError(), code_page_);
      }
      if (*source == *out) {
        return Status(FsAction::kWrite, FsCode::kSameFile, path, std::string(kIsTheSource));
      }
    }
    attributes = tag->FileAttributes & kKeptAttributes;
  }
  // A regular file: replaced whole, by a temporary in its folder moved over it at the end.
  const std::wstring folder(wide.data(), wide.size() - NameOf(wide).size());
  const DWORD flags =
      (attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL) | FILE_FLAG_OPEN_REPARSE_POINT;
  DWORD failure = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && failure == ERROR_FILE_EXISTS; ++attempt) {
    std::wstring temp = folder + NewTemporaryName();
    file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, kShare, nullptr, CREATE_NEW, flags, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      return std::make_unique<Win32OutputFile>(file, path, code_page_, std::move(temp), wide);
    }
    failure = ::GetLastError();
  }
  return Failure(FsAction::kWrite, path, failure, code_page_);
}

StatusOr<std::unique_ptr<OutputFile>> Win32FileSystem::OpenWrite(const std::string& path,
                                                                 unsigned /*permissions*/) {
  const StatusOr<Reached> reached = Reach(path, FsAction::kWrite, true);
  if (!reached) return reached.status();
  StatusOr<std::unique_ptr<Win32OutputFile>> out = OpenOutput(reached->wide, path, nullptr);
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
  Handle in(*opened_in);
  const std::optional<FileId> in_id = IdentityOf(in.get(), source, EntryKind::kFile);
  if (!in_id) return Failure(FsAction::kRead, source, ::GetLastError(), code_page_);
  const StatusOr<Reached> reached = Reach(destination, FsAction::kWrite, true);
  if (!reached) return reached.status();
  StatusOr<std::unique_ptr<Win32OutputFile>> opened_out =
      OpenOutput(reached->wide, destination, &*in_id);
  if (!opened_out) return opened_out.status();
  Win32OutputFile* const out = opened_out->get();
  const std::optional<FileState> opened = StateOf(in.get());
  // A buffer no larger than the file needs (see Win32InputFile::Read).
  LARGE_INTEGER source_size{};
  ::GetFileSizeEx(in.get(), &source_size);
  const std::uint64_t wanted = static_cast<std::uint64_t>(source_size.QuadPart) + 1;
  std::string buffer(std::clamp<std::uint64_t>(wanted, kSmallestRead, kCopyBuffer), '\0');
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
      const Status failed = Failure(FsAction::kRead, source, ::GetLastError(), code_page_);
      out->Abandon();
      return failed;
    }
    if (read == 0) {
      // A source cut short, grown or written to meanwhile gave no copy of itself.
      if (Status same = CheckUnchanged(in.get(), source, opened); !same.ok()) {
        out->Abandon();
        return same;
      }
      break;
    }
    if (!WriteAll(out->handle(), buffer.data(), read)) {
      out->Fail(::GetLastError());
      break;
    }
  }
  return out->Close();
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

namespace {

// One record of a folder's listing, as the listing takes it.
struct Listed {
  FolderEntry entry;
  bool file_link = false;  // a link that is no folder: its target decides its kind
};

// The entry of the record `info` in the listing of `folder`, on the volume `volume`; nullopt for
// "." and "..". A name that `code_page` cannot spell is listed refused, so that a walk reports
// it (and fails) instead of passing it by.
std::optional<Listed> ListedEntry(const FILE_ID_BOTH_DIR_INFO& info, const std::string& folder,
                                  std::uint64_t volume, unsigned code_page) {
  const std::wstring_view name(info.FileName, info.FileNameLength / sizeof(wchar_t));
  if (name == L"." || name == L"..") return std::nullopt;
  std::optional<std::string> bytes = BytesOf(name, code_page);
  if (!bytes) {
    const std::string shown = ShownBytesOf(name, code_page);
    Listed refused;
    refused.entry.name = shown;
    refused.entry.refused =
        Status(FsAction::kList, FsCode::kSystem, folder + '\\' + shown,
               "the name cannot be spelled in code page " + std::to_string(code_page));
    return refused;
  }
  Listed listed{{std::move(*bytes),
                 EntryKind::kOther,
                 {volume, static_cast<std::uint64_t>(info.FileId.QuadPart)}}};
  // The reparse tag stands where the extended-attribute size would be.
  const bool link = (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(info.EaSize);
  listed.entry.link = link;
  if (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    if (!link) listed.entry.kind = EntryKind::kFolder;
  } else if (!link) {
    listed.entry.kind = EntryKind::kFile;
  } else {
    listed.file_link = true;
  }
  return listed;
}

// Calls `take` with each record of a buffer that GetFileInformationByHandleEx filled.
template <typename Take>
void ForEachRecord(const void* buffer, Take take) {
  for (const char* at = static_cast<const char*>(buffer);;) {
    const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
    take(*info);
    if (info->NextEntryOffset == 0) return;
    at += info->NextEntryOffset;
  }
}

}  // namespace

auto Win32FileSystem::OpenListed(const std::string& path) -> StatusOr<ListedFolder> {
  const StatusOr<Reached> reached = Reach(path, FsAction::kList, false, true);
  if (!reached) return reached.status();
  if (!reached->way.below_root()) {
    // By its path: a root of sources itself is held, it cannot be swapped meanwhile.
    Handle folder(::CreateFileW(reached->wide.c_str(), FILE_LIST_DIRECTORY, kShareAll, nullptr,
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
  Handle folder(reinterpret_cast<HANDLE>(*opened));
  const std::optional<FILE_ATTRIBUTE_TAG_INFO> tag = AttributesOf(folder.get());
  if (!tag) return Failure(FsAction::kList, path, ::GetLastError(), code_page_);
  if ((tag->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(tag->ReparseTag)) {
    return Status(FsAction::kList, FsCode::kNotRegularFile, path, std::string(kIsALink));
  }
  if (!(tag->FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return NotAFolder(path);
  std::optional<std::uint64_t> volume = reached->way.volume();
  if (!volume) volume = VolumeOf(folder.get());
  if (!volume) return Failure(FsAction::kList, path, ::GetLastError(), code_page_);
  return ListedFolder{folder.Release(), *volume};
}

StatusOr<std::vector<FolderEntry>> Win32FileSystem::ListFolder(const std::string& path) {
  const StatusOr<ListedFolder> listed_folder = OpenListed(path);
  if (!listed_folder) return listed_folder.status();
  const Handle folder(listed_folder->handle);
  const std::uint64_t volume = listed_folder->volume;
  // Its files are on its volume: their identities need no volume query of their own.
  RememberVolume(path, volume);
  std::vector<FolderEntry> entries;
  const auto take = [&](const FILE_ID_BOTH_DIR_INFO& info) {
    std::optional<Listed> listed = ListedEntry(info, path, volume, code_page_);
    if (!listed) return;
    FolderEntry& entry = listed->entry;
    if (!entry.refused.ok() && left_out_) left_out_(entry.refused);
    if (listed->file_link) {
      // A link counts as the regular file it leads to (only asked, never read through).
      const std::optional<PathInfo> target = QueryPath(path + '\\' + entry.name, false);
      if (target && target->kind == EntryKind::kFile) {
        entry.kind = EntryKind::kFile;
        entry.id = target->id;
      }
    }
    entries.push_back(std::move(entry));
  };
  // 8-byte aligned, as the records are.
  std::vector<std::uint64_t> buffer(kListBuffer / sizeof(std::uint64_t));
  while (::GetFileInformationByHandleEx(folder.get(), FileIdBothDirectoryInfo, buffer.data(),
                                        static_cast<DWORD>(kListBuffer))) {
    ForEachRecord(buffer.data(), take);
  }
  if (const DWORD error = ::GetLastError(); error != ERROR_NO_MORE_FILES) {
    return Failure(FsAction::kList, path, error, code_page_);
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
    const std::lock_guard<std::mutex> lock(volumes_mutex_);
    if (const auto it = volumes_.find(std::string(folder)); it != volumes_.end()) {
      return FileId{it->second, *index};
    }
  }
  const std::optional<std::uint64_t> volume = VolumeOf(file);
  if (!volume) return std::nullopt;
  if (cached) RememberVolume(std::string(folder), *volume);
  return FileId{*volume, *index};
}

void Win32FileSystem::RememberVolume(std::string folder, std::uint64_t serial) {
  const std::lock_guard<std::mutex> lock(volumes_mutex_);
  if (volumes_.size() >= kVolumeFolders) volumes_.clear();  // a walk needs only the recent ones
  volumes_[std::move(folder)] = serial;
}

std::optional<PathInfo> Win32FileSystem::QueryPath(const std::string& path, bool entry) {
  const StatusOr<std::wstring> wide = WidePath(path, FsAction::kRead, code_page_);
  if (!wide) return std::nullopt;
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (entry ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  Handle file(::CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                            flags, nullptr));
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
  const Handle file(reinterpret_cast<HANDLE>(*opened));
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
