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

namespace zandrel {
namespace {

constexpr std::size_t kWriteBuffer = 256 * 1024;
constexpr std::size_t kCopyBuffer = 256 * 1024;

// Opens `path` without blocking on a FIFO or taking a terminal, and keeps it only if regular.
int OpenRegular(const std::string& path, int flags, unsigned permissions, struct stat* st) {
  const AtPath at(path);
  if (!at.ok()) return -1;
  int fd;
  do {
    fd = ::openat(at.dir(), at.name(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, permissions);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;  // O_NONBLOCK changes nothing for a regular file, so it stays
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(int fd, unsigned permissions) : fd_(fd), permissions_(permissions) {}
  ~PosixInputFile() override { ::close(fd_); }
  long Read(char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0 || errno != EINTR) return n < 0 ? -1 : static_cast<long>(n);
    }
  }
  unsigned Permissions() const override { return permissions_; }

 private:
  int fd_;
  unsigned permissions_;
};

class PosixOutputFile final : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) { buffer_.reserve(kWriteBuffer); }
  ~PosixOutputFile() override {
    if (fd_ >= 0) Close();
  }
  bool Write(std::string_view bytes) override {
    if (!ok_) return false;
    if (buffer_.size() + bytes.size() > kWriteBuffer) {
      ok_ = Flush();
      if (ok_ && bytes.size() >= kWriteBuffer)
        return ok_ = WriteAll(fd_, bytes.data(), bytes.size());
    }
    if (ok_) buffer_.append(bytes);
    return ok_;
  }
  bool Close() override {
    if (ok_) ok_ = Flush();
    if (::close(fd_) != 0) ok_ = false;
    fd_ = -1;
    return ok_;
  }

 private:
  bool Flush() {
    bool written = WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return written;
  }
  int fd_;
  bool ok_ = true;
  std::string buffer_;
};

// Copies the rest of `in` to `out`, in the kernel where it can.
bool CopyContents(int in, int out) {
  for (;;) {
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
    break;
  }
  std::string buffer(kCopyBuffer, '\0');
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(n))) return false;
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
  std::string_view codeset = ::nl_langinfo(CODESET);
  for (std::string_view sjis : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J"}) {
    if (codeset.size() == sjis.size() &&
        std::equal(codeset.begin(), codeset.end(), sjis.begin(),
                   [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 32 : a) == b; })) {
      return CodePage::kShiftJis;
    }
  }
  return CodePage::kUtf8;
}

PosixFileSystem::PosixFileSystem() : rules_{'/', CodePageOfLocale(), PATH_MAX - 1} {}

std::unique_ptr<InputFile> PosixFileSystem::OpenRead(const std::string& path) {
  struct stat st;
  int fd = OpenRegular(path, O_RDONLY, 0, &st);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixInputFile>(fd, st.st_mode & 0777);
}

std::unique_ptr<OutputFile> PosixFileSystem::OpenWrite(const std::string& path,
                                                       unsigned permissions) {
  struct stat st;
  int fd = OpenRegular(path, O_WRONLY | O_CREAT | O_TRUNC, permissions & 0777, &st);
  if (fd < 0) return nullptr;
  ::fchmod(fd, permissions & 0777);  // the umask does not narrow a converted file's bits
  return std::make_unique<PosixOutputFile>(fd);
}

bool PosixFileSystem::Remove(const std::string& path) {
  const AtPath at(path);
  return at.ok() && ::unlinkat(at.dir(), at.name(), 0) == 0;
}

bool PosixFileSystem::IsFolder(const std::string& path) {
  struct stat st;
  return StatPath(path, &st) && S_ISDIR(st.st_mode);
}

bool PosixFileSystem::CopyFile(const std::string& source, const std::string& destination) {
  struct stat in_st;
  int in = OpenRegular(source, O_RDONLY, 0, &in_st);
  if (in < 0) return false;
  struct stat out_st;
  // Opened without truncation first, so that a destination that is the source stays whole.
  int out = OpenRegular(destination, O_WRONLY | O_CREAT, in_st.st_mode & 0777, &out_st);
  bool ok = out >= 0 && !(out_st.st_dev == in_st.st_dev && out_st.st_ino == in_st.st_ino) &&
            ::ftruncate(out, 0) == 0 && CopyContents(in, out);
  if (out >= 0) {
    if (ok) ::fchmod(out, in_st.st_mode & 0777);
    if (::close(out) != 0) ok = false;
  }
  ::close(in);
  return ok;
}

bool PosixFileSystem::CreateFolder(const std::string& path) {
  const AtPath at(path);
  return at.ok() && ::mkdirat(at.dir(), at.name(), 0777) == 0;
}

std::optional<std::vector<FolderEntry>> PosixFileSystem::ListFolder(const std::string& path) {
  const AtPath at(path);
  const int fd = at.ok() ? ::openat(at.dir(), at.name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (dir == nullptr) {
    if (fd >= 0) ::close(fd);
    return std::nullopt;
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
  const bool failed = errno != 0;
  ::closedir(dir);
  if (failed) return std::nullopt;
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
