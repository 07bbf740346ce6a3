#include "platform/posix/posix_output_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/messages.h"
#include "platform/posix/kernel_copy.h"
#include "platform/posix/posix_error.h"
#include "platform/posix/posix_input_file.h"
#include "platform/posix/stale_temporaries.h"

namespace zandrel {
namespace {

constexpr std::size_t kWriteBuffer = 256 * 1024;

// The failure of a write to `path` that took no byte of what it was given.
Status WroteNothing(const std::string& path) {
  return Status(FsAction::kWrite, FsCode::kSystem, path, std::string(platform_text::kWroteNothing));
}

// Writes every byte of `ranges` in order, many ranges a call; the failure of the write as one to
// `path` otherwise.
Status WriteAllRanges(int fd, std::span<const std::string_view> ranges, const std::string& path) {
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
      if (count == 0) return Status::Ok();
    }
    const ssize_t n = ::writev(fd, vec + first, static_cast<int>(count - first));
    if (n < 0) {
      if (errno == EINTR) continue;
      return PosixError(FsAction::kWrite, path, errno);
    }
    if (n == 0) return WroteNothing(path);  // every range in `vec` has bytes
    // A short write: step past what went, into the range it stopped in.
    auto left = static_cast<std::size_t>(n);
    while (first < count && left >= vec[first].iov_len) left -= vec[first++].iov_len;
    if (first < count) {
      vec[first].iov_base = static_cast<char*>(vec[first].iov_base) + left;
      vec[first].iov_len -= left;
    }
  }
}

}  // namespace

Status WriteAll(int fd, const char* data, std::size_t size, const std::string& path) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return PosixError(FsAction::kWrite, path, errno);
    }
    if (n == 0) return WroteNothing(path);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return Status::Ok();
}

PosixOutputFile::PosixOutputFile(int fd, std::string path, int dir, std::string temp,
                                 std::string name)
    : fd_(fd), dir_(dir), path_(std::move(path)), temp_(std::move(temp)), name_(std::move(name)) {
  buffer_.reserve(kWriteBuffer);
}

PosixOutputFile::~PosixOutputFile() {
  if (fd_ >= 0) Abandon();
}

void PosixOutputFile::Reserve(std::uint64_t size) {
  // In memory (tmpfs) room set aside is only pages zeroed ahead of the writes that fill them.
  if (struct statfs fs; ::fstatfs(fd_, &fs) == 0 && fs.f_type == TMPFS_MAGIC) return;
  // Room past the end, the size unchanged: a file cut short holds only what was written. A call
  // that ran out of space may still have set some aside, so that is given back too.
  if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0 || errno == ENOSPC ||
      errno == EDQUOT) {
    reserved_ = size;
  }
}

Status PosixOutputFile::Write(std::string_view bytes) {
  if (!status_.ok()) return status_;
  if (buffer_.size() + bytes.size() > kWriteBuffer) {
    Flush();
    if (status_.ok() && bytes.size() >= kWriteBuffer) {
      Fail(WriteAll(fd_, bytes.data(), bytes.size(), path_));
      return status_;
    }
  }
  if (status_.ok()) buffer_.append(bytes);
  return status_;
}

Status PosixOutputFile::WriteFromFile(std::string_view bytes, const CopySource& source,
                                      std::uint64_t offset) {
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

Status PosixOutputFile::WriteRanges(std::span<const std::string_view> ranges) {
  if (!status_.ok()) return status_;
  std::size_t total = 0;
  for (const std::string_view bytes : ranges) total += bytes.size();
  if (buffer_.size() + total <= kWriteBuffer) {
    for (const std::string_view bytes : ranges) buffer_.append(bytes);
    return status_;
  }
  Flush();
  if (status_.ok()) Fail(WriteAllRanges(fd_, ranges, path_));
  return status_;
}

Status PosixOutputFile::Finish(bool tell) {
  if (status_.ok()) Flush();
  if (status_.ok()) GiveBackRoom();
  // A new file is at its name already and the close changes nothing of what a query tells.
  if (struct stat st; tell && status_.ok() && temp_.empty() && ::fstat(fd_, &st) == 0) {
    made_ = PathInfoOf(st);
  }
  if (::close(fd_) != 0) FailWith(errno);
  fd_ = -1;
  if (!temp_.empty()) {
    if (status_.ok() && ::renameat(dir_, temp_.c_str(), dir_, name_.c_str()) != 0) FailWith(errno);
    if (!status_.ok()) ::unlinkat(dir_, temp_.c_str(), 0);  // the old file stays as it was
    ::close(dir_);
    dir_ = -1;
  }
  return status_;
}

void PosixOutputFile::Abandon() {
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

void PosixOutputFile::Flush() {
  Fail(WriteAll(fd_, buffer_.data(), buffer_.size(), path_));
  buffer_.clear();
}

void PosixOutputFile::GiveBackRoom() {
  if (reserved_ == 0) return;
  struct stat st;
  if (::fstat(fd_, &st) == 0 && static_cast<std::uint64_t>(st.st_size) < reserved_ &&
      ::ftruncate(fd_, st.st_size) != 0) {
    FailWith(errno);
  }
  reserved_ = 0;
}

void PosixOutputFile::Fail(Status failure) {
  if (!failure.ok() && status_.ok()) status_ = std::move(failure);
}

void PosixOutputFile::FailWith(int error) {
  if (error != 0) Fail(PosixError(FsAction::kWrite, path_, error));
}

StatusOr<std::unique_ptr<PosixOutputFile>> OpenOutput(int dir, const char* name,
                                                      const std::string& path, unsigned permissions,
                                                      unsigned umask, const struct stat* source) {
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
  if (errno != EEXIST) return PosixError(FsAction::kWrite, path, errno);
  struct stat st;
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return PosixError(FsAction::kWrite, path, errno);
  }
  if (S_ISLNK(st.st_mode)) return LinkRefused(FsAction::kWrite, path);
  if (!S_ISREG(st.st_mode)) return NotRegular(FsAction::kWrite, path);
  if (source != nullptr && st.st_dev == source->st_dev && st.st_ino == source->st_ino) {
    return Status(FsAction::kWrite, FsCode::kSameFile, path, "the destination is the source");
  }
  const int replace_dir = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
  if (replace_dir < 0) return PosixError(FsAction::kWrite, path, errno);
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
  const Status failed = PosixError(FsAction::kWrite, path, errno);
  ::close(replace_dir);
  return failed;
}

}  // namespace zandrel
