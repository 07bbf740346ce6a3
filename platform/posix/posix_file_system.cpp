#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "platform/posix/at_path.h"
#include "platform/text_encoding.h"

namespace zandrel {
namespace {

constexpr std::size_t kWriteBuffer = 256 * 1024;
constexpr std::size_t kCopyBuffer = 256 * 1024;

// The failure of `action` on `path` as errno `error` tells it.
Status PosixError(FsAction action, const std::string& path, int error) {
  FsCode code = FsCode::kSystem;
  if (error == EEXIST) code = FsCode::kExists;
  if (error == ENOENT) code = FsCode::kNotFound;
  return Status(action, code, path, std::strerror(error));
}

Status NotRegular(FsAction action, const std::string& path) {
  return Status(action, FsCode::kNotRegularFile, path, "not a regular file");
}

// Opens `path` without blocking on a FIFO or taking a terminal, and keeps it only if regular;
// -1 with the reason in `status` otherwise.
int OpenRegular(const std::string& path, int flags, unsigned permissions, struct stat* st,
                FsAction action, Status& status) {
  int fd = -1;
  int error = 0;
  {
    const AtPath at(path);
    if (at.ok()) {
      do {
        fd = ::openat(at.dir(), at.name(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, permissions);
      } while (fd < 0 && errno == EINTR);
    }
    error = errno;  // before the folders opened on the way are closed
    // A FIFO without a reader refuses a non-blocking writer with ENXIO: say what it is.
    struct stat entry;
    if (fd < 0 && error == ENXIO && at.ok() && ::fstatat(at.dir(), at.name(), &entry, 0) == 0 &&
        !S_ISREG(entry.st_mode)) {
      status = NotRegular(action, path);
      return -1;
    }
  }
  if (fd < 0) {
    status = PosixError(action, path, error);
    return -1;
  }
  if (::fstat(fd, st) != 0) {
    status = PosixError(action, path, errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st->st_mode)) {
    status = NotRegular(action, path);
    ::close(fd);
    return -1;
  }
  return fd;  // O_NONBLOCK changes nothing for a regular file, so it stays
}

// Writes every byte; 0, or the errno of the failed write.
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(int fd, unsigned permissions, std::string path)
      : fd_(fd), permissions_(permissions), path_(std::move(path)) {}
  ~PosixInputFile() override { ::close(fd_); }
  StatusOr<std::size_t> Read(char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return PosixError(FsAction::kRead, path_, errno);
    }
  }
  unsigned Permissions() const override { return permissions_; }

 private:
  int fd_;
  unsigned permissions_;
  std::string path_;
};

class PosixOutputFile final : public OutputFile {
 public:
  PosixOutputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    buffer_.reserve(kWriteBuffer);
  }
  ~PosixOutputFile() override {
    if (fd_ >= 0) Close();
  }
  Status Write(std::string_view bytes) override {
    if (!status_.ok()) return status_;
    if (buffer_.size() + bytes.size() > kWriteBuffer) {
      Flush();
      if (status_.ok() && bytes.size() >= kWriteBuffer) {
        Fail(WriteAll(fd_, bytes.data(), bytes.size()));
        return status_;
      }
    }
    if (status_.ok()) buffer_.append(bytes);
    return status_;
  }
  Status Close() override {
    if (status_.ok()) Flush();
    if (::close(fd_) != 0) Fail(errno);
    fd_ = -1;
    return status_;
  }

 private:
  void Flush() {
    Fail(WriteAll(fd_, buffer_.data(), buffer_.size()));
    buffer_.clear();
  }
  // Keeps the first failure.
  void Fail(int error) {
    if (error != 0 && status_.ok()) status_ = PosixError(FsAction::kWrite, path_, error);
  }
  int fd_;
  std::string path_;
  Status status_;
  std::string buffer_;
};

// Copies the rest of `in` to `out`, in the kernel where it can; a failure names the file at fault.
Status CopyContents(int in, int out, const std::string& source, const std::string& destination) {
  for (;;) {
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n == 0) return Status::Ok();
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
      // The kernel does not say which side failed; ENOSPC, EDQUOT and EFBIG are the destination's.
      const bool on_write = errno == ENOSPC || errno == EDQUOT || errno == EFBIG || errno == EROFS;
      return on_write ? PosixError(FsAction::kWrite, destination, errno)
                      : PosixError(FsAction::kRead, source, errno);
    }
    break;
  }
  std::string buffer(kCopyBuffer, '\0');
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n == 0) return Status::Ok();
    if (n < 0) {
      if (errno == EINTR) continue;
      return PosixError(FsAction::kRead, source, errno);
    }
    if (const int error = WriteAll(out, buffer.data(), static_cast<std::size_t>(n)); error != 0)
      return PosixError(FsAction::kWrite, destination, error);
  }
}

EntryKind KindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  if (S_ISREG(mode)) return EntryKind::kFile;
  return EntryKind::kOther;
}

// The kind and identity of the entry `name` of the open folder `dir`, on `device`.
FolderEntry Describe(int dir, const char* name, unsigned char d_type, ino_t d_ino,
                     std::uint64_t device) {
  FolderEntry entry{name, EntryKind::kOther, {device, d_ino}};
  struct stat st;
  if (d_type == DT_DIR) {
    entry.kind = EntryKind::kFolder;
  } else if (d_type == DT_REG) {
    entry.kind = EntryKind::kFile;
  } else if (d_type == DT_UNKNOWN || d_type == DT_LNK) {
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return entry;
    entry.kind = KindOfMode(st.st_mode);
    if (S_ISLNK(st.st_mode)) {
      // A link counts as the regular file it leads to; a link to a folder is never followed.
      entry.kind = EntryKind::kOther;
      if (::fstatat(dir, name, &st, 0) == 0 && S_ISREG(st.st_mode)) {
        entry.kind = EntryKind::kFile;
        entry.id = {st.st_dev, st.st_ino};
      }
    }
  }
  return entry;
}

// stat() of a path of any length.
bool StatPath(const std::string& path, struct stat* st) {
  const AtPath at(path);
  return at.ok() && ::fstatat(at.dir(), at.name(), st, 0) == 0;
}

}  // namespace

CodePage CodePageOfLocale() {
  const std::string_view codeset = ::nl_langinfo(CODESET);
  auto is = [codeset](std::string_view name) {
    return codeset.size() == name.size() &&
           std::equal(codeset.begin(), codeset.end(), name.begin(),
                      [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 32 : a) == b; });
  };
  for (std::string_view sjis : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J"}) {
    if (is(sjis)) return CodePage::kShiftJis;
  }
  // The other double-byte code pages of Windows, with their lead bytes from the C library.
  const struct {
    std::string_view name;
    unsigned number;
  } double_byte[] = {{"GBK", 936}, {"CP936", 936}, {"EUC-KR", 949}, {"CP949", 949},
                     {"UHC", 949}, {"BIG5", 950},  {"CP950", 950}};
  for (const auto& known : double_byte) {
    if (is(known.name)) return CodePageOfNumber(known.number).value_or(CodePage::kUtf8);
  }
  return CodePage::kUtf8;
}

PosixFileSystem::PosixFileSystem() : rules_{'/', CodePageOfLocale(), PATH_MAX - 1} {}

StatusOr<std::unique_ptr<InputFile>> PosixFileSystem::OpenRead(const std::string& path) {
  struct stat st;
  Status status;
  int fd = OpenRegular(path, O_RDONLY, 0, &st, FsAction::kRead, status);
  if (fd < 0) return status;
  return std::unique_ptr<InputFile>(std::make_unique<PosixInputFile>(fd, st.st_mode & 0777, path));
}

StatusOr<std::unique_ptr<OutputFile>> PosixFileSystem::OpenWrite(const std::string& path,
                                                                 unsigned permissions) {
  struct stat st;
  Status status;
  int fd = OpenRegular(path, O_WRONLY | O_CREAT | O_TRUNC, permissions & 0777, &st,
                       FsAction::kWrite, status);
  if (fd < 0) return status;
  ::fchmod(fd, permissions & 0777);  // the umask does not narrow a converted file's bits
  return std::unique_ptr<OutputFile>(std::make_unique<PosixOutputFile>(fd, path));
}

Status PosixFileSystem::Remove(const std::string& path) {
  int error = 0;
  {
    const AtPath at(path);
    if (at.ok() && ::unlinkat(at.dir(), at.name(), 0) == 0) return Status::Ok();
    error = errno;
  }
  return PosixError(FsAction::kRemove, path, error);
}

Status PosixFileSystem::RemoveFolder(const std::string& path) {
  int error = 0;
  {
    const AtPath at(path);
    if (at.ok() && ::unlinkat(at.dir(), at.name(), AT_REMOVEDIR) == 0) return Status::Ok();
    error = errno;
  }
  return PosixError(FsAction::kRemove, path, error);
}

bool PosixFileSystem::IsFolder(const std::string& path) {
  struct stat st;
  return StatPath(path, &st) && S_ISDIR(st.st_mode);
}

Status PosixFileSystem::CopyFile(const std::string& source, const std::string& destination) {
  struct stat in_st;
  Status status;
  int in = OpenRegular(source, O_RDONLY, 0, &in_st, FsAction::kRead, status);
  if (in < 0) return status;
  struct stat out_st;
  // Opened without truncation first, so that a destination that is the source stays whole.
  int out = OpenRegular(destination, O_WRONLY | O_CREAT, in_st.st_mode & 0777, &out_st,
                        FsAction::kWrite, status);
  if (out >= 0) {
    if (out_st.st_dev == in_st.st_dev && out_st.st_ino == in_st.st_ino) {
      status =
          Status(FsAction::kWrite, FsCode::kSameFile, destination, "the destination is the source");
    } else if (::ftruncate(out, 0) != 0) {
      status = PosixError(FsAction::kWrite, destination, errno);
    } else {
      status = CopyContents(in, out, source, destination);
    }
    if (status.ok()) ::fchmod(out, in_st.st_mode & 0777);
    if (::close(out) != 0 && status.ok()) status = PosixError(FsAction::kWrite, destination, errno);
  }
  ::close(in);
  return status;
}

Status PosixFileSystem::CreateFolder(const std::string& path) {
  int error = 0;
  {
    const AtPath at(path);
    if (at.ok() && ::mkdirat(at.dir(), at.name(), 0777) == 0) return Status::Ok();
    error = errno;
  }
  return PosixError(FsAction::kCreateFolder, path, error);
}

StatusOr<std::vector<FolderEntry>> PosixFileSystem::ListFolder(const std::string& path) {
  int fd = -1;
  {
    const AtPath at(path);
    fd = at.ok() ? ::openat(at.dir(), at.name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (fd < 0) {
      const int error = errno;
      return PosixError(FsAction::kList, path, error);
    }
  }
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    return PosixError(FsAction::kList, path, error);
  }
  std::vector<FolderEntry> entries;
  struct stat folder;
  const std::uint64_t device = ::fstat(fd, &folder) == 0 ? folder.st_dev : 0;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back(Describe(fd, entry->d_name, entry->d_type, entry->d_ino, device));
    errno = 0;
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) return PosixError(FsAction::kList, path, error);
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

bool PosixFileSystem::SameFile(const std::string& a, const std::string& b) {
  const auto ia = Query(a), ib = Query(b);
  return ia && ib ? ia->id == ib->id : a == b;
}

std::optional<PathInfo> PosixFileSystem::Query(const std::string& path) {
  struct stat st;
  if (!StatPath(path, &st)) return std::nullopt;
  return PathInfo{KindOfMode(st.st_mode), {st.st_dev, st.st_ino}};
}

std::optional<PathInfo> PosixFileSystem::QueryEntry(const std::string& path) {
  const AtPath at(path);
  struct stat st;
  if (!at.ok() || ::fstatat(at.dir(), at.name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  return PathInfo{KindOfMode(st.st_mode), {st.st_dev, st.st_ino}};
}

}  // namespace zandrel
