#include "platform/win32/win32_file_system.h"

#include <windows.h>
// winternl.h needs windows.h first.
#include <winternl.h>
#undef CopyFile  // the interface's own name, not the macro of the A/W calls

#include <algorithm>
#include <string_view>

#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"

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
  ~Handle() { Close(); }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  bool Close() { return !ok() || ::CloseHandle(Release()) != 0; }

 private:
  HANDLE handle_;
};

FsCode CodeOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return FsCode::kNotFound;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return FsCode::kExists;
    default:
      return FsCode::kSystem;
  }
}

// A reparse point that stands for another file or folder: a symbolic link or a junction.
bool IsLinkTag(DWORD tag) { return (tag & 0x20000000u) != 0; }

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

class Win32InputFile final : public InputFile {
 public:
  Win32InputFile(HANDLE file, std::string path, unsigned permissions, unsigned code_page)
      : file_(file), path_(std::move(path)), permissions_(permissions), code_page_(code_page) {
    LARGE_INTEGER bytes;
    if (::GetFileSizeEx(file, &bytes)) left_ = static_cast<std::uint64_t>(bytes.QuadPart);
  }
  StatusOr<std::size_t> Read(char* buffer, std::size_t size) override {
    DWORD read = 0;
    // No more than the file holds (and a little, to see its end): Wine makes every page of the
    // buffer given to a read present, which costs more than the read of a small file.
    const std::uint64_t want = std::max<std::uint64_t>(left_ + 1, kSmallestRead);
    const DWORD chunk = static_cast<DWORD>(std::min<std::uint64_t>({size, want, kMaxTransfer}));
    if (!::ReadFile(file_.get(), buffer, chunk, &read, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) return std::size_t{0};
      return Status(FsAction::kRead, FsCode::kSystem, path_, ErrorText(error, code_page_));
    }
    left_ -= std::min<std::uint64_t>(left_, read);
    return std::size_t{read};
  }
  unsigned Permissions() const override { return permissions_; }

 private:
  std::uint64_t left_ = 0;  // what the file held at its opening, less what was read
  Handle file_;
  std::string path_;
  unsigned permissions_;
  unsigned code_page_;
};

class Win32OutputFile final : public OutputFile {
 public:
  Win32OutputFile(HANDLE file, std::string path, unsigned code_page)
      : file_(file), path_(std::move(path)), code_page_(code_page) {
    buffer_.reserve(kWriteBuffer);
  }
  ~Win32OutputFile() override {
    if (file_.ok()) Close();
  }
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
  Status Close() override {
    if (status_.ok()) Flush();
    const DWORD error = file_.Close() ? 0 : ::GetLastError();
    if (error != 0 && status_.ok()) Fail(error);
    return status_;
  }

 private:
  bool Flush() {
    const bool written = WriteAll(file_.get(), buffer_.data(), buffer_.size());
    buffer_.clear();
    if (!written) Fail(::GetLastError());
    return written;
  }
  void Fail(DWORD error) {
    status_ = Status(FsAction::kWrite, CodeOf(error), path_, ErrorText(error, code_page_));
  }

  Handle file_;
  std::string path_;
  unsigned code_page_;
  Status status_;
  std::string buffer_;
};

}  // namespace

Win32FileSystem::Win32FileSystem(unsigned code_page, LeftOut left_out)
    : code_page_(code_page),
      rules_{'\\', CodePageOf(code_page), 255},
      left_out_(std::move(left_out)) {}

namespace {

// The wide, extended form of `path`, or the failure of `action` on it.
StatusOr<std::wstring> WidePath(const std::string& path, FsAction action, unsigned code_page) {
  std::optional<std::wstring> wide = WideOf(path, code_page);
  if (!wide || path.empty()) {
    return Status(action, FsCode::kSystem, path,
                  path.empty() ? "empty path"
                               : "the path is no text in code page " + std::to_string(code_page));
  }
  return ExtendedPath(*wide);
}

Status Failure(FsAction action, const std::string& path, DWORD error, unsigned code_page) {
  return Status(action, CodeOf(error), path, ErrorText(error, code_page));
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

// Opens `wide` for writing with `disposition`, or says why not.
StatusOr<HANDLE> OpenDestination(const std::wstring& wide, const std::string& path,
                                 DWORD disposition, unsigned code_page) {
  Handle file(::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) {
    const DWORD error = ::GetLastError();
    if (IsFolderAt(wide)) {
      return Status(FsAction::kWrite, FsCode::kNotRegularFile, path, "is a folder");
    }
    return Failure(FsAction::kWrite, path, error, code_page);
  }
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    return Status(FsAction::kWrite, FsCode::kNotRegularFile, path, "not a regular file");
  }
  return file.Release();
}

unsigned PermissionsOf(HANDLE file) {
  const std::optional<FILE_ATTRIBUTE_TAG_INFO> tag = AttributesOf(file);
  return tag && (tag->FileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
}

}  // namespace

StatusOr<std::unique_ptr<InputFile>> Win32FileSystem::OpenRead(const std::string& path) {
  const StatusOr<std::wstring> wide = WidePath(path, FsAction::kRead, code_page_);
  if (!wide) return wide.status();
  StatusOr<HANDLE> file = OpenSource(*wide, path, FsAction::kRead, code_page_);
  if (!file) return file.status();
  const unsigned permissions = PermissionsOf(*file);
  return std::unique_ptr<InputFile>(
      std::make_unique<Win32InputFile>(*file, path, permissions, code_page_));
}

StatusOr<std::unique_ptr<OutputFile>> Win32FileSystem::OpenWrite(const std::string& path,
                                                                 unsigned /*permissions*/) {
  const StatusOr<std::wstring> wide = WidePath(path, FsAction::kWrite, code_page_);
  if (!wide) return wide.status();
  StatusOr<HANDLE> file = OpenDestination(*wide, path, CREATE_ALWAYS, code_page_);
  if (!file) return file.status();
  return std::unique_ptr<OutputFile>(std::make_unique<Win32OutputFile>(*file, path, code_page_));
}

Status Win32FileSystem::Remove(const std::string& path) {
  const StatusOr<std::wstring> wide = WidePath(path, FsAction::kRemove, code_page_);
  if (!wide) return wide.status();
  if (!::DeleteFileW(wide->c_str())) {
    return Failure(FsAction::kRemove, path, ::GetLastError(), code_page_);
  }
  return Status::Ok();
}

Status Win32FileSystem::RemoveFolder(const std::string& path) {
  const StatusOr<std::wstring> wide = WidePath(path, FsAction::kRemove, code_page_);
  if (!wide) return wide.status();
  if (!::RemoveDirectoryW(wide->c_str())) {
    return Failure(FsAction::kRemove, path, ::GetLastError(), code_page_);
  }
  return Status::Ok();
}

bool Win32FileSystem::IsFolder(const std::string& path) {
  const std::optional<PathInfo> info = Query(path);
  return info && info->kind == EntryKind::kFolder;
}

Status Win32FileSystem::CopyFile(const std::string& source, const std::string& destination) {
  const StatusOr<std::wstring> in_path = WidePath(source, FsAction::kRead, code_page_);
  if (!in_path) return in_path.status();
  const StatusOr<std::wstring> out_path = WidePath(destination, FsAction::kWrite, code_page_);
  if (!out_path) return out_path.status();
  StatusOr<HANDLE> opened_in = OpenSource(*in_path, source, FsAction::kRead, code_page_);
  if (!opened_in) return opened_in.status();
  Handle in(*opened_in);
  // Opened without truncation first, so that a destination that is the source stays whole.
  StatusOr<HANDLE> opened_out = OpenDestination(*out_path, destination, OPEN_ALWAYS, code_page_);
  if (!opened_out) return opened_out.status();
  Handle out(*opened_out);
  const std::optional<FileId> in_id = IdentityOf(in.get(), source, EntryKind::kFile);
  const std::optional<FileId> out_id = IdentityOf(out.get(), destination, EntryKind::kFile);
  if (!in_id || !out_id) {
    return Failure(FsAction::kWrite, destination, ::GetLastError(), code_page_);
  }
  if (*in_id == *out_id) {
    return Status(FsAction::kWrite, FsCode::kSameFile, destination, "is the source itself");
  }
  if (!::SetEndOfFile(out.get())) {
    return Failure(FsAction::kWrite, destination, ::GetLastError(), code_page_);
  }
  // A buffer no larger than the file needs (see Win32InputFile::Read).
  LARGE_INTEGER source_size{};
  ::GetFileSizeEx(in.get(), &source_size);
  const std::uint64_t wanted = static_cast<std::uint64_t>(source_size.QuadPart) + 1;
  std::string buffer(std::clamp<std::uint64_t>(wanted, kSmallestRead, kCopyBuffer), '\0');
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
      return Failure(FsAction::kRead, source, ::GetLastError(), code_page_);
    }
    if (read == 0) break;
    if (!WriteAll(out.get(), buffer.data(), read)) {
      return Failure(FsAction::kWrite, destination, ::GetLastError(), code_page_);
    }
  }
  if (!out.Close()) return Failure(FsAction::kWrite, destination, ::GetLastError(), code_page_);
  return Status::Ok();
}

Status Win32FileSystem::CreateFolder(const std::string& path) {
  const StatusOr<std::wstring> wide = WidePath(path, FsAction::kCreateFolder, code_page_);
  if (!wide) return wide.status();
  if (!::CreateDirectoryW(wide->c_str(), nullptr)) {
    return Failure(FsAction::kCreateFolder, path, ::GetLastError(), code_page_);
  }
  return Status::Ok();
}

StatusOr<std::vector<FolderEntry>> Win32FileSystem::ListFolder(const std::string& path) {
  const StatusOr<std::wstring> wide = WidePath(path, FsAction::kList, code_page_);
  if (!wide) return wide.status();
  Handle folder(::CreateFileW(wide->c_str(), FILE_LIST_DIRECTORY, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.ok()) return Failure(FsAction::kList, path, ::GetLastError(), code_page_);
  BY_HANDLE_FILE_INFORMATION folder_info;
  if (!::GetFileInformationByHandle(folder.get(), &folder_info)) {
    return Failure(FsAction::kList, path, ::GetLastError(), code_page_);
  }
  if (!(folder_info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return Status(FsAction::kList, FsCode::kSystem, path, "not a folder");
  }
  // Its files are on its volume: their identities need no volume query of their own.
  RememberVolume(path, folder_info.dwVolumeSerialNumber);
  std::vector<FolderEntry> entries;
  // 8-byte aligned, as the entries are.
  std::vector<std::uint64_t> buffer(kListBuffer / sizeof(std::uint64_t));
  for (;;) {
    if (!::GetFileInformationByHandleEx(folder.get(), FileIdBothDirectoryInfo, buffer.data(),
                                        static_cast<DWORD>(kListBuffer))) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_NO_MORE_FILES) break;
      return Failure(FsAction::kList, path, error, code_page_);
    }
    const char* at = reinterpret_cast<const char*>(buffer.data());
    for (;;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      const std::wstring_view name(info->FileName, info->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        std::optional<std::string> bytes = BytesOf(name, code_page_);
        if (!bytes) {
          if (left_out_) {
            std::string shown = path;
            shown += '\\';
            shown += ShownBytesOf(name, code_page_);
            left_out_(
                Status(FsAction::kList, FsCode::kSystem, std::move(shown),
                       "the name cannot be spelled in code page " + std::to_string(code_page_)));
          }
        } else {
          FolderEntry entry{std::move(*bytes),
                            EntryKind::kOther,
                            {folder_info.dwVolumeSerialNumber,
                             static_cast<std::uint64_t>(info->FileId.QuadPart)}};
          const DWORD attributes = info->FileAttributes;
          // The reparse tag stands where the extended-attribute size would be.
          const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(info->EaSize);
          if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!link) entry.kind = EntryKind::kFolder;
          } else if (!link) {
            entry.kind = EntryKind::kFile;
          } else {
            // A link counts as the regular file it leads to.
            const std::optional<PathInfo> target = Query(path + '\\' + entry.name);
            if (target && target->kind == EntryKind::kFile) {
              entry.kind = EntryKind::kFile;
              entry.id = target->id;
            }
          }
          entries.push_back(std::move(entry));
        }
      }
      if (info->NextEntryOffset == 0) break;
      at += info->NextEntryOffset;
    }
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

bool Win32FileSystem::SameFile(const std::string& a, const std::string& b) {
  const auto ia = Query(a), ib = Query(b);
  return ia && ib ? ia->id == ib->id : a == b;
}

std::optional<FileId> Win32FileSystem::IdentityOf(void* file, const std::string& path,
                                                  EntryKind kind) {
  const std::optional<std::uint64_t> index = IndexOf(file);
  if (!index) return std::nullopt;
  // A file lies on the volume of the folder that holds it; only a folder can be a mount point.
  // So the serial number is asked once per folder of files, the costly part of an identity.
  const std::size_t sep = FindLastChar(path, '\\', rules_.code_page);
  const std::string_view folder =
      sep == std::string::npos ? std::string_view() : std::string_view(path).substr(0, sep);
  const bool cached = kind != EntryKind::kFolder && !folder.empty();
  if (cached) {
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
  const std::optional<FILE_ATTRIBUTE_TAG_INFO> tag = AttributesOf(file.get());
  if (!tag) return std::nullopt;
  PathInfo info{KindOf(file.get(), *tag, entry), {}};
  const std::optional<FileId> id = IdentityOf(file.get(), path, info.kind);
  if (!id) return std::nullopt;
  info.id = *id;
  return info;
}

std::optional<PathInfo> Win32FileSystem::Query(const std::string& path) {
  return QueryPath(path, false);
}

std::optional<PathInfo> Win32FileSystem::QueryEntry(const std::string& path) {
  return QueryPath(path, true);
}

}  // namespace zandrel
