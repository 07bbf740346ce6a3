#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/descriptor_budget.h"
#include "platform/messages.h"
#include "platform/posix/at_path.h"
#include "platform/posix/kernel_copy.h"
#include "platform/posix/posix_mapped_file.h"
#include "platform/posix/stale_temporaries.h"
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
  if (error == EMFILE || error == ENFILE) code = FsCode::kTooManyOpen;
  return Status(action, code, path, ErrnoReason(error));
}

// What WriteAll and WriteAllRanges give when a write took no byte of what it was given: no errno
// says why, and trying again could go on for ever.
constexpr int kWroteNothing = -1;

// The failure of a write to `path`: errno `error`, or kWroteNothing.
Status WriteError(const std::string& path, int error) {
  if (error == kWroteNothing) {
    return Status(FsAction::kWrite, FsCode::kSystem, path,
                  std::string(platform_text::kWroteNothing));
  }
  return PosixError(FsAction::kWrite, path, error);
}

Status NotRegular(FsAction action, const std::string& path) {
  return Status(action, FsCode::kNotRegularFile, path, "not a regular file");
}

Status LinkRefused(FsAction action, const std::string& path) {
  return Status(action, FsCode::kNotRegularFile, path, "it is a link, which is not followed");
}

// Opens the entry `name` of the folder `dir` (`path`) without blocking on a FIFO or taking a
// terminal, and keeps it only if regular; -1 with the reason in `status` otherwise. With
// O_NOFOLLOW in `flags`, a link there is refused as one.
int OpenRegularAt(int dir, const char* name, const std::string& path, int flags,
                  unsigned permissions, struct stat* st, FsAction action, Status& status) {
  int fd = -1;
  do {
    fd = ::openat(dir, name, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, permissions);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    struct stat entry;
    // A FIFO without a reader refuses a non-blocking writer with ENXIO: say what it is.
    if (error == ENXIO && ::fstatat(dir, name, &entry, 0) == 0 && !S_ISREG(entry.st_mode)) {
      status = NotRegular(action, path);
    } else if ((flags & O_NOFOLLOW) != 0 && error == ELOOP) {
      status = LinkRefused(action, path);
    } else {
      status = PosixError(action, path, error);
    }
    return -1;
  }
  if (::fstat(fd, st) != 0) {
    status = PosixError(action, path, errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st->st_mode)) {
    status = S_ISDIR(st->st_mode)
                 ? Status(action, FsCode::kNotRegularFile, path, ErrnoReason(EISDIR))
                 : NotRegular(action, path);
    ::close(fd);
    return -1;
  }
  return fd;  // O_NONBLOCK changes nothing for a regular file, so it stays
}

// OpenRegularAt() of a path of any length, as the system resolves it.
int OpenRegular(const std::string& path, int flags, unsigned permissions, struct stat* st,
                FsAction action, Status& status) {
  const AtPath at(path);
  if (!at.ok()) {
    status = PosixError(action, path, errno);
    return -1;
  }
  return OpenRegularAt(at.dir(), at.name(), path, flags, permissions, st, action, status);
}

// Writes every byte; 0, or the errno of the failed write (kWroteNothing for one that wrote none).
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return kWroteNothing;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Writes every byte of `ranges` in order, many ranges a call; 0, or the errno of the failed write
// (kWroteNothing for one that wrote none).
int WriteAllRanges(int fd, std::span<const std::string_view> ranges) {
  constexpr std::size_t kGather = 256;  // ranges a call at most (IOV_MAX is at least 16)
  iovec vec[kGather];
  std::size_t next = 0;              // the first range not yet in `vec`
  std::size_t count = 0, first = 0;  // the ranges in `vec`, and the first not written whole
  for (;;) {
    if (first == count) {
      first = count = 0;
      for (; next < ranges.size() && count < std::min<std::size_t>(kGather, IOV_MAX); ++next) {
        if (ranges[next].empty()) continue;
        vec[count++] = {const_cast<char*>(ranges[next].data()), ranges[next].size()};
      }
      if (count == 0) return 0;
    }
    const ssize_t n = ::writev(fd, vec + first, static_cast<int>(count - first));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return kWroteNothing;  // every range in `vec` has bytes
    // A short write: step past what went, into the range it stopped in.
    auto left = static_cast<std::size_t>(n);
    while (first < count && left >= vec[first].iov_len) left -= vec[first++].iov_len;
    if (first < count) {
      vec[first].iov_base = static_cast<char*>(vec[first].iov_base) + left;
      vec[first].iov_len -= left;
    }
  }
}

// Ok while the file open at `fd` (named `path`) has the size, modification time and change time
// of `opened`; the failure of a file that changed while it was read otherwise.
Status CheckUnchanged(int fd, const std::string& path, const struct stat& opened) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return PosixError(FsAction::kRead, path, errno);
  if (now.st_size != opened.st_size || now.st_mtim.tv_sec != opened.st_mtim.tv_sec ||
      now.st_mtim.tv_nsec != opened.st_mtim.tv_nsec ||
      now.st_ctim.tv_sec != opened.st_ctim.tv_sec ||
      now.st_ctim.tv_nsec != opened.st_ctim.tv_nsec) {
    return Status(FsAction::kRead, FsCode::kSystem, path,
                  std::string(platform_text::kChangedWhileRead));
  }
  return Status::Ok();
}

// A file being read. Its size when opened tells where it ends, so the end costs no read of its
// own (a file that grows meanwhile is read as long as it was; one of size 0 is read to its end);
// an end met before it, or a size or time changed by then, is a change Check() reports.
class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(int fd, std::string path, const struct stat& opened)
      : fd_(fd),
        path_(std::move(path)),
        opened_(opened),
        left_(static_cast<std::uint64_t>(opened.st_size)) {}
  ~PosixInputFile() override { ::close(fd_); }
  StatusOr<std::size_t> Read(char* buffer, std::size_t size) override {
    if (Size() > 0 && left_ == 0) return std::size_t{0};
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) {
        const auto got = static_cast<std::uint64_t>(n);
        if (n == 0 && left_ > 0 && size > 0) cut_short_ = true;
        left_ = n == 0 ? 0 : left_ > got ? left_ - got : 0;
        return static_cast<std::size_t>(n);
      }
      if (errno != EINTR) return PosixError(FsAction::kRead, path_, errno);
    }
  }
  unsigned Permissions() const override { return opened_.st_mode & 0777; }
  std::uint64_t Size() const override { return static_cast<std::uint64_t>(opened_.st_size); }
  std::unique_ptr<MappedFile> Map() override { return MapOpenFile(fd_, path_, opened_); }
  std::optional<CopySource> KernelSource() const override { return CopySource{fd_}; }
  Status Check() const override {
    if (cut_short_) {
      return Status(FsAction::kRead, FsCode::kSystem, path_,
                    std::string(platform_text::kChangedWhileRead));
    }
    return CheckUnchanged(fd_, path_, opened_);
  }
  Status Rewind() override {
    if (::lseek(fd_, 0, SEEK_SET) != 0) return PosixError(FsAction::kRead, path_, errno);
    left_ = Size();  // an end met early stays a change
    return Status::Ok();
  }

 private:
  int fd_;
  std::string path_;
  struct stat opened_;      // the file as it was when opened
  std::uint64_t left_;      // bytes of the size at opening not read yet
  bool cut_short_ = false;  // its end came before its size at opening
};

// A file being written: new at its own name, or, when `temp` is set, a temporary in the folder
// `dir` that Close() renames over `name` (the file it replaces).
class PosixOutputFile final : public OutputFile {
 public:
  PosixOutputFile(int fd, std::string path, int dir = -1, std::string temp = {},
                  std::string name = {})
      : fd_(fd), dir_(dir), path_(std::move(path)), temp_(std::move(temp)), name_(std::move(name)) {
    buffer_.reserve(kWriteBuffer);
  }
  ~PosixOutputFile() override {
    if (fd_ >= 0) Abandon();
  }
  int fd() const { return fd_; }
  bool Replaces() const override { return !temp_.empty(); }
  void Reserve(std::uint64_t size) override {
    // In memory (tmpfs) room set aside is only pages zeroed ahead of the writes that fill them.
    if (struct statfs fs; ::fstatfs(fd_, &fs) == 0 && fs.f_type == TMPFS_MAGIC) return;
    // Room past the end, the size unchanged: a file cut short holds only what was written. A call
    // that ran out of space may still have set some aside, so that is given back too.
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0 ||
        errno == ENOSPC || errno == EDQUOT) {
      reserved_ = size;
    }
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
  // Ranges that fit the buffer go into it; larger ones are written from where they are.
  Status WriteRanges(std::span<const std::string_view> ranges) override {
    if (!status_.ok()) return status_;
    std::size_t total = 0;
    for (const std::string_view bytes : ranges) total += bytes.size();
    if (buffer_.size() + total <= kWriteBuffer) {
      for (const std::string_view bytes : ranges) buffer_.append(bytes);
      return status_;
    }
    Flush();
    if (status_.ok()) Fail(WriteAllRanges(fd_, ranges));
    return status_;
  }
  // Copies in the kernel what costs no more calls so (nothing buffered, or more than fits well).
  Status WriteFromFile(std::string_view bytes, const CopySource& source,
                       std::uint64_t offset) override {
    if (status_.ok() && kernel_copies_ && (buffer_.empty() || bytes.size() >= kWriteBuffer / 4)) {
      Flush();
      const KernelCopied copied =
          status_.ok() ? CopyInKernel(static_cast<int>(source.handle), offset, fd_, bytes.size())
                       : KernelCopied{};
      kernel_copies_ = !copied.refused;
      bytes.remove_prefix(copied.bytes);  // the kernel's short count is written from memory
    }
    return Write(bytes);
  }
  Status Close() override {
    if (status_.ok()) Flush();
    if (status_.ok()) GiveBackRoom();
    if (::close(fd_) != 0) Fail(errno);
    fd_ = -1;
    if (!temp_.empty()) {
      if (status_.ok() && ::renameat(dir_, temp_.c_str(), dir_, name_.c_str()) != 0) Fail(errno);
      if (!status_.ok()) ::unlinkat(dir_, temp_.c_str(), 0);  // the old file stays as it was
      ::close(dir_);
      dir_ = -1;
    }
    return status_;
  }
  void Abandon() override {
    if (fd_ >= 0 && temp_.empty() && status_.ok()) Flush();  // a new file keeps what it got
    if (fd_ >= 0 && temp_.empty()) GiveBackRoom();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) {
      ::unlinkat(dir_, temp_.c_str(), 0);
      ::close(dir_);
      dir_ = -1;
    }
  }

 private:
  void Flush() {
    Fail(WriteAll(fd_, buffer_.data(), buffer_.size()));
    buffer_.clear();
  }
  // Frees the reserved room past the end: cutting a file at its own size drops what lies beyond.
  void GiveBackRoom() {
    if (reserved_ == 0) return;
    struct stat st;
    if (::fstat(fd_, &st) == 0 && static_cast<std::uint64_t>(st.st_size) < reserved_ &&
        ::ftruncate(fd_, st.st_size) != 0) {
      Fail(errno);
    }
    reserved_ = 0;
  }
  // Keeps the first failure.
  void Fail(int error) {
    if (error != 0 && status_.ok()) status_ = WriteError(path_, error);
  }
  int fd_;
  int dir_;
  std::string path_;
  std::string temp_;
  std::string name_;
  Status status_;
  std::string buffer_;
  std::uint64_t reserved_ = 0;  // room set aside by Reserve()
  bool kernel_copies_ = true;   // false once the system refused to copy into this file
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
      return WriteError(destination, error);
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
      entry.link = true;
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

#ifdef O_PATH
constexpr int kFolderHandle = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderHandle = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
// Each held root keeps the folders below it reached last (Reach: the outermost max_held_ / 2 and
// a window of the deepest), and the folders reached last by other threads than the one holding
// the roots (a folder mirror's workers, writing into several folders at once), at most max_recent_
// by path, so that they find theirs without opening the way again. The holder's own calls go as
// they always went. Both are sized by the descriptors the process may have open.

class PosixFileSystem::Place {
 public:
  Place() = default;
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  ~Place() {
    if (owned_ >= 0) ::close(owned_);
  }
  int dir() const { return dir_; }
  const char* name() const { return name_; }

 private:
  friend class PosixFileSystem;
  int dir_ = AT_FDCWD;
  const char* name_ = "";
  int owned_ = -1;                    // a folder opened for this call only
  std::shared_ptr<OpenFolder> held_;  // the cached folder `dir_` is, kept open for this call
};

PosixFileSystem::OpenFolder::~OpenFolder() { ::close(fd); }

namespace {

// Why the folder `folder` on the way to `path` could not be opened from its parent `dir`.
Status WayRefused(FsAction action, const std::string& path, int dir, const std::string& name,
                  int error) {
  struct stat st;
  if ((error == ELOOP || error == ENOTDIR) &&
      ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    return Status(action, FsCode::kNotRegularFile, path,
                  "a folder on the way (" + name + ") is a link, which is not followed");
  }
  return PosixError(action, path, error);
}

PathInfo InfoOf(const struct stat& st) {
  return PathInfo{KindOfMode(st.st_mode),
                  {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
                  static_cast<std::uint64_t>(st.st_size),
                  static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
                  static_cast<unsigned>(st.st_mode & 0777)};
}

// Takes from the folder `name` just made in `dir` (`path`) the bits beyond `mode` that a
// default ACL of its parent let through; opened without following a link, so that only the
// folder made is changed.
Status NarrowNewFolder(int dir, const char* name, const std::string& path, mode_t mode) {
  struct stat st;
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return PosixError(FsAction::kCreateFolder, path, errno);
  }
  if (!S_ISDIR(st.st_mode) || (st.st_mode & 0777 & ~mode) == 0) return Status::Ok();
  const int fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return PosixError(FsAction::kCreateFolder, path, errno);
  const int changed = ::fchmod(fd, st.st_mode & 0777 & mode);
  const int error = errno;
  ::close(fd);
  return changed == 0 ? Status::Ok() : PosixError(FsAction::kCreateFolder, path, error);
}

}  // namespace

PosixFileSystem::PosixFileSystem() : rules_{'/', CodePageOfLocale(), PATH_MAX - 1} {
  const DescriptorBudget budget = BudgetOf(OpenFileLimit(), 1);
  // A folder batch holds two roots, the dropped folder read and its parent written: each keeps
  // half of the folders the budget gives.
  max_held_ = std::max<std::size_t>(budget.held_folders / 2, 1);
  max_recent_ = budget.recent_folders;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  umask_ = mask & 0777;
}

Status PosixFileSystem::HoldOutputRoot(const std::string& folder) {
  return HoldRoot(folder, false);
}

Status PosixFileSystem::HoldSourceRoot(const std::string& folder) { return HoldRoot(folder, true); }

void PosixFileSystem::ReleaseSourceRoots() {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(roots_, [](const Root& root) { return !root.output; });
  for (Root& root : roots_) root.source = false;
  recent_.clear();  // a folder of a root let go may be among them
}

Status PosixFileSystem::HoldRoot(const std::string& folder, bool source) {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (Root& root : roots_) {
    if (root.path != folder) continue;
    (source ? root.source : root.output) = true;
    holder_ = std::this_thread::get_id();
    return Status::Ok();
  }
  int fd = -1;
  {
    const AtPath at(folder);
    fd = at.ok() ? ::openat(at.dir(), at.name(), kFolderHandle) : -1;
    if (fd < 0) {
      const int error = errno;
      return PosixError(FsAction::kCreateFolder, folder, error);
    }
  }
  roots_.push_back({folder, std::make_shared<OpenFolder>(fd), !source, source, {}});
  holder_ = std::this_thread::get_id();
  return Status::Ok();
}

void PosixFileSystem::ReleaseOutputRoots() {
  const std::lock_guard<std::mutex> lock(mutex_);
  recent_.clear();  // a folder still in use by a call closes when that call ends
  roots_.clear();
}

bool PosixFileSystem::ResolveShared(const std::string& path, FsAction action, Place& place,
                                    Status& status) {
  const std::lock_guard<std::mutex> lock(mutex_);
  return Resolve(path, action, place, status);
}

std::size_t PosixFileSystem::InnermostRoot(const std::string& path) const {
  std::size_t best = roots_.size();
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    const std::string& root = roots_[i].path;
    const std::size_t n = root == "/" ? 0 : root.size();
    if (path.size() > n + 1 && path.compare(0, n, root, 0, n) == 0 && path[n] == '/' &&
        (best == roots_.size() || n > roots_[best].path.size())) {
      best = i;
    }
  }
  return best;
}

int PosixFileSystem::SourceWay(const std::string& path, FsAction action, Place& place,
                               Status& status) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t best = InnermostRoot(path);
  if (best == roots_.size() || !roots_[best].source) return 0;
  return Resolve(path, action, place, status) ? 1 : -1;
}

std::shared_ptr<PosixFileSystem::OpenFolder> PosixFileSystem::SourceRoot(const std::string& path) {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (const Root& root : roots_) {
    if (root.source && root.path == path) return root.folder;
  }
  return nullptr;
}

bool PosixFileSystem::Resolve(const std::string& path, FsAction action, Place& place,
                              Status& status) {
  // The innermost root that holds the path.
  const std::size_t best = InnermostRoot(path);
  if (best == roots_.size()) {
    // Below no root: the folder as the system finds it, held for this call.
    const std::size_t sep = path.rfind('/');
    const std::string folder = sep == std::string::npos ? std::string(".")
                               : sep == 0               ? std::string("/")
                                                        : path.substr(0, sep);
    const AtPath at(folder);
    place.owned_ = at.ok() ? ::openat(at.dir(), at.name(), kFolderHandle) : -1;
    if (place.owned_ < 0 || sep + 1 >= path.size()) {
      status = PosixError(action, path, place.owned_ < 0 ? errno : EINVAL);
      return false;
    }
    place.dir_ = place.owned_;
    place.name_ = path.c_str() + (sep == std::string::npos ? 0 : sep + 1);
    return true;
  }
  const std::string& root = roots_[best].path;
  const std::size_t start = root == "/" ? 1 : root.size() + 1;
  const std::size_t last = path.rfind('/');
  if (last + 1 >= path.size()) {
    status = PosixError(action, path, EINVAL);
    return false;
  }
  const std::string_view folder_path(path.data(), last);
  const bool worker = std::this_thread::get_id() != holder_;
  for (auto recent = recent_.rbegin(); worker && recent != recent_.rend(); ++recent) {
    if (recent->path == folder_path) {
      place.held_ = recent->folder;
      place.dir_ = recent->folder->fd;
      place.name_ = path.c_str() + last + 1;
      return true;
    }
  }
  // The folders on the way below the root, reached from the chain of held folders.
  std::vector<std::string_view> way;
  for (std::size_t pos = start; pos < last;) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos || end > last) end = last;
    if (end > pos) way.emplace_back(path.data() + pos, end - pos);  // "//" names nothing
    pos = end + 1;
  }
  int dir = -1;
  if (!Reach(roots_[best], way, action, path, place, dir, status)) return false;
  place.dir_ = dir;
  place.name_ = path.c_str() + last + 1;
  if (worker && place.owned_ < 0) {  // a folder the cache keeps
    if (recent_.size() >= max_recent_) recent_.erase(recent_.begin());
    recent_.push_back({std::string(folder_path), place.held_});
  }
  return true;
}

bool PosixFileSystem::Reach(Root& root, const std::vector<std::string_view>& way, FsAction action,
                            const std::string& path, Place& place, int& dir, Status& status) {
  std::vector<HeldFolder>& chain = root.chain;
  std::size_t match = 0;
  while (match < chain.size() && match < way.size() && chain[match].name == way[match]) ++match;
  const std::size_t top = max_held_ / 2;  // the outermost folders, never let go
  // The chain keeps the folders that lead here: deeper ones on another way are let go, and so are
  // those past the last one needed when that one's descriptor was let go already.
  const bool held = match <= top || match > root.window;
  if (match < chain.size() && (match < way.size() || !held)) chain.resize(match);
  root.window = std::min(root.window, chain.size());
  if (chain.size() > top && root.window == chain.size()) {
    chain.resize(top);  // no deep folder is held any more: the way is opened from the outermost
    root.window = top;
  }
  // The first `from` folders of the way are held; the rest are opened from the deepest of them.
  const std::size_t from = std::min(match, chain.size());
  place.held_ = from == 0 ? root.folder : chain[from - 1].folder;
  dir = place.held_->fd;
  for (std::size_t depth = from; depth < way.size(); ++depth) {
    std::string name(way[depth]);
    int fd;
    do {
      fd = ::openat(dir, name.c_str(), kFolderHandle | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      status = WayRefused(action, path, dir, name, errno);
      return false;
    }
    folders_opened_.fetch_add(1, std::memory_order_relaxed);
    chain.push_back({std::move(name), std::make_shared<OpenFolder>(fd)});
    place.held_ = chain.back().folder;
    if (depth < top) {
      root.window = depth + 1;  // the deep folders held begin past the outermost ones
    } else if (depth + 1 - root.window > max_held_ - top) {
      chain[root.window++].folder.reset();  // the shallowest deep one lets go
    }
    dir = fd;
  }
  return true;
}

void PosixFileSystem::ForgetHeld(const std::string& path) {
  std::erase_if(recent_, [&path](const RecentFolder& recent) {
    return recent.path.compare(0, path.size(), path) == 0 &&
           (recent.path.size() == path.size() || recent.path[path.size()] == '/');
  });
  for (Root& root : roots_) {
    if (path.compare(0, root.path.size(), root.path) != 0) continue;
    std::string held = root.path;
    for (std::size_t depth = 0; depth < root.chain.size(); ++depth) {
      held += '/';
      held += root.chain[depth].name;
      if (held == path) {
        root.chain.resize(depth);
        root.window = std::min(root.window, depth);
        break;
      }
    }
  }
}

int PosixFileSystem::OpenSource(const std::string& path, struct stat* st, Status& status) {
  Place place;
  const int way = SourceWay(path, FsAction::kRead, place, status);
  if (way < 0) return -1;
  if (way == 0) return OpenRegular(path, O_RDONLY, 0, st, FsAction::kRead, status);
  return OpenRegularAt(place.dir(), place.name(), path, O_RDONLY | O_NOFOLLOW, 0, st,
                       FsAction::kRead, status);
}

StatusOr<std::unique_ptr<InputFile>> PosixFileSystem::OpenRead(const std::string& path) {
  struct stat st;
  Status status;
  int fd = OpenSource(path, &st, status);
  if (fd < 0) return status;
  return std::unique_ptr<InputFile>(std::make_unique<PosixInputFile>(fd, path, st));
}

namespace {

// Opens the output `name` in the folder `dir` for `path`: created new, or, when a regular file is
// there, a temporary beside it that replaces it at Close(). A link or special file there is
// refused without being opened; so is the file `source` (when given) itself.
std::unique_ptr<PosixOutputFile> OpenOutput(int dir, const char* name, const std::string& path,
                                            unsigned permissions, unsigned umask,
                                            const struct stat* source, Status& status) {
  permissions &= 0777;
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  int fd;
  do {
    fd = ::openat(dir, name, flags, permissions);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    // The umask does not narrow an output's bits.
    if ((permissions & ~umask) != permissions) ::fchmod(fd, permissions);
    return std::make_unique<PosixOutputFile>(fd, path);
  }
  if (errno != EEXIST) {
    status = PosixError(FsAction::kWrite, path, errno);
    return nullptr;
  }
  struct stat st;
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    status = PosixError(FsAction::kWrite, path, errno);
    return nullptr;
  }
  if (S_ISLNK(st.st_mode)) {
    status = LinkRefused(FsAction::kWrite, path);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    status = NotRegular(FsAction::kWrite, path);
    return nullptr;
  }
  if (source != nullptr && st.st_dev == source->st_dev && st.st_ino == source->st_ino) {
    status = Status(FsAction::kWrite, FsCode::kSameFile, path, "the destination is the source");
    return nullptr;
  }
  const int replace_dir = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
  if (replace_dir < 0) {
    status = PosixError(FsAction::kWrite, path, errno);
    return nullptr;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = NewTemporaryName();
    do {
      fd = ::openat(replace_dir, temp.c_str(), flags, permissions);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      if ((permissions & ~umask) != permissions) ::fchmod(fd, permissions);
      return std::make_unique<PosixOutputFile>(fd, path, replace_dir, std::move(temp), name);
    }
    if (errno != EEXIST) break;
  }
  status = PosixError(FsAction::kWrite, path, errno);
  ::close(replace_dir);
  return nullptr;
}

}  // namespace

StatusOr<std::unique_ptr<OutputFile>> PosixFileSystem::OpenWrite(const std::string& path,
                                                                 unsigned permissions) {
  Place place;
  Status status;
  if (!ResolveShared(path, FsAction::kWrite, place, status)) return status;
  std::unique_ptr<PosixOutputFile> out =
      OpenOutput(place.dir(), place.name(), path, permissions, umask_, nullptr, status);
  if (!out) return status;
  return std::unique_ptr<OutputFile>(std::move(out));
}

Status PosixFileSystem::Remove(const std::string& path) {
  Place place;
  Status status;
  if (!ResolveShared(path, FsAction::kRemove, place, status)) return status;
  if (::unlinkat(place.dir(), place.name(), 0) == 0) return Status::Ok();
  return PosixError(FsAction::kRemove, path, errno);
}

Status PosixFileSystem::RemoveFolder(const std::string& path) {
  const std::lock_guard<std::mutex> lock(mutex_);
  Place place;
  Status status;
  if (!Resolve(path, FsAction::kRemove, place, status)) return status;
  if (::unlinkat(place.dir(), place.name(), AT_REMOVEDIR) != 0) {
    return PosixError(FsAction::kRemove, path, errno);
  }
  ForgetHeld(path);
  return Status::Ok();
}

Status PosixFileSystem::CopyFile(const std::string& source, const std::string& destination) {
  struct stat in_st;
  Status status;
  int in = OpenSource(source, &in_st, status);
  if (in < 0) return status;
  std::unique_ptr<PosixOutputFile> out;
  {
    Place place;
    if (ResolveShared(destination, FsAction::kWrite, place, status)) {
      out =
          OpenOutput(place.dir(), place.name(), destination, in_st.st_mode, umask_, &in_st, status);
    }
  }
  if (out) {
    status = CopyContents(in, out->fd(), source, destination);
    // A source cut short, grown or written to meanwhile gave no copy of itself.
    if (status.ok()) status = CheckUnchanged(in, source, in_st);
    if (status.ok()) {
      status = out->Close();
    } else {
      out->Abandon();
    }
  }
  ::close(in);
  return status;
}

Status PosixFileSystem::CreateFolder(const std::string& path, unsigned permissions) {
  Place place;
  Status status;
  if (!ResolveShared(path, FsAction::kCreateFolder, place, status)) return status;
  const mode_t mode = permissions & 0777;
  if (::mkdirat(place.dir(), place.name(), mode) != 0) {
    return PosixError(FsAction::kCreateFolder, path, errno);
  }
  return NarrowNewFolder(place.dir(), place.name(), path, mode & ~umask_);
}

Status PosixFileSystem::CreateLink(const std::string& path, const std::string& target) {
  Place place;
  Status status;
  if (!ResolveShared(path, FsAction::kWrite, place, status)) return status;
  if (::symlinkat(target.c_str(), place.dir(), place.name()) == 0) return Status::Ok();
  return PosixError(FsAction::kWrite, path, errno);
}

StatusOr<std::string> PosixFileSystem::ReadLink(const std::string& path) {
  Place place;
  Status status;
  if (!ResolveShared(path, FsAction::kRead, place, status)) return status;
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(place.dir(), place.name(), target.data(), target.size());
    if (n < 0) return PosixError(FsAction::kRead, path, errno);
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);  // it may not have fitted
  }
}

StatusOr<std::vector<FolderEntry>> PosixFileSystem::ListFolder(const std::string& path) {
  constexpr int kListed = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  int fd = -1;
  Place place;
  Status status;
  if (const auto root = SourceRoot(path)) {
    fd = ::openat(root->fd, ".", kListed);
  } else if (const int way = SourceWay(path, FsAction::kList, place, status); way < 0) {
    return status;
  } else if (way > 0) {
    fd = ::openat(place.dir(), place.name(), kListed | O_NOFOLLOW);
    struct stat entry;
    if (fd < 0 && (errno == ELOOP || errno == ENOTDIR) &&
        ::fstatat(place.dir(), place.name(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(entry.st_mode)) {
      return LinkRefused(FsAction::kList, path);
    }
  } else {
    const AtPath at(path);
    fd = at.ok() ? ::openat(at.dir(), at.name(), kListed) : -1;
  }
  if (fd < 0) return PosixError(FsAction::kList, path, errno);
  std::vector<FolderEntry> entries;
  struct stat folder;
  const std::uint64_t device = ::fstat(fd, &folder) == 0 ? folder.st_dev : 0;
  // Read with getdents64 straight into a buffer: no DIR stream and its extra calls.
  alignas(struct dirent64) char buffer[64 * 1024];
  int error = 0;
  for (;;) {
    const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      entries.push_back(Describe(fd, entry->d_name, entry->d_type, entry->d_ino, device));
    }
  }
  ::close(fd);
  if (error != 0) return PosixError(FsAction::kList, path, error);
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

std::optional<PathInfo> PosixFileSystem::Query(const std::string& path) {
  struct stat st;
  Place place;
  Status status;
  const int way = SourceWay(path, FsAction::kRead, place, status);
  if (way < 0) return std::nullopt;
  if (way > 0) {
    if (::fstatat(place.dir(), place.name(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return InfoOf(st);
  }
  if (!StatPath(path, &st)) return std::nullopt;
  return InfoOf(st);
}

std::optional<PathInfo> PosixFileSystem::QueryEntry(const std::string& path) {
  Place place;
  Status status;
  struct stat st;
  if (!ResolveShared(path, FsAction::kRead, place, status) ||
      ::fstatat(place.dir(), place.name(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return InfoOf(st);
}

std::size_t PosixFileSystem::RemoveStaleTemporaries(const std::string& folder) {
  int fd = -1;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const Root& root : roots_) {
      if (root.path == folder) fd = ::fcntl(root.folder->fd, F_DUPFD_CLOEXEC, 0);
    }
  }
  if (fd < 0) {
    Place place;
    Status status;
    if (!ResolveShared(folder, FsAction::kList, place, status)) return 0;
    fd = ::openat(place.dir(), place.name(), kFolderHandle | O_NOFOLLOW);
    if (fd < 0) return 0;
  }
  const std::size_t removed = RemoveStaleTemporariesAt(fd, ::geteuid());
  ::close(fd);
  return removed;
}

}  // namespace zandrel
