/*
 * Opens files, keeps only regular ones and reads them against the stat taken at opening.
 * OpenRegularAt() takes that record, PosixInputFile counts its size down in left_ as bytes arrive,
 * and Check() compares it with a fresh fstat, so a check covers only the reads made before it.
 */
#include "platform/posix/posix_input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/messages.h"
#include "platform/posix/at_path.h"
#include "platform/posix/posix_error.h"
#include "platform/posix/posix_mapped_file.h"

namespace zandrel {

PathInfo PathInfoOf(const struct stat& st) {
  const EntryKind kind = S_ISDIR(st.st_mode)   ? EntryKind::kFolder
                         : S_ISREG(st.st_mode) ? EntryKind::kFile
                                               : EntryKind::kOther;
  // The change time becomes one count of nanoseconds: 2 s and 5 ns give 2000000005.
  return PathInfo{kind,
                  {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
                  static_cast<std::uint64_t>(st.st_size),
                  static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
                  static_cast<unsigned>(st.st_mode & 0777)};
}

StatusOr<OpenedFile> OpenRegularAt(int dir, const char* name, const std::string& path, int flags,
                                   unsigned permissions, FsAction action) {
  // OpenedFile has no destructor: a refusal below closes the descriptor, while success leaves it
  // to the caller.
  OpenedFile opened;
  do {
    opened.fd = ::openat(dir, name, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, permissions);
  } while (opened.fd < 0 && errno == EINTR);
  if (opened.fd < 0) {
    // Saved first, because the fstatat below may overwrite errno.
    const int error = errno;
    struct stat entry;
    // A FIFO without a reader refuses a non-blocking writer with ENXIO: say what it is.
    if (error == ENXIO && ::fstatat(dir, name, &entry, 0) == 0 && !S_ISREG(entry.st_mode)) {
      return NotRegular(action, path);
    }
    if ((flags & O_NOFOLLOW) != 0 && error == ELOOP) return LinkRefused(action, path);
    return PosixError(action, path, error);
  }
  Status refused;
  // Asks the descriptor, not the name, so the type belongs to the file really opened even if the
  // name was replaced meanwhile.
  if (::fstat(opened.fd, &opened.st) != 0) {
    refused = PosixError(action, path, errno);
  } else if (!S_ISREG(opened.st.st_mode)) {
    // A folder opens without error for reading, so EISDIR is supplied here.
    refused = S_ISDIR(opened.st.st_mode)
                  ? Status(action, FsCode::kNotRegularFile, path, ErrnoReason(EISDIR))
                  : NotRegular(action, path);
  }
  if (!refused.ok()) {
    ::close(opened.fd);
    return refused;
  }
  return opened;  // O_NONBLOCK changes nothing for a regular file, so it stays
}

StatusOr<OpenedFile> OpenRegular(const std::string& path, int flags, unsigned permissions,
                                 FsAction action) {
  const AtPath at(path);
  if (!at.ok()) return PosixError(action, path, errno);
  return OpenRegularAt(at.dir(), at.name(), path, flags, permissions, action);
}

Status CheckUnchanged(int fd, const std::string& path, const struct stat& opened) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return PosixError(FsAction::kRead, path, errno);
  // The change time also moves on a chmod or a new hard link, so these count as changes though the
  // bytes are the same.
  if (now.st_size != opened.st_size || now.st_mtim.tv_sec != opened.st_mtim.tv_sec ||
      now.st_mtim.tv_nsec != opened.st_mtim.tv_nsec ||
      now.st_ctim.tv_sec != opened.st_ctim.tv_sec ||
      now.st_ctim.tv_nsec != opened.st_ctim.tv_nsec) {
    return Status(FsAction::kRead, FsCode::kSystem, path,
                  std::string(platform_text::kChangedWhileRead));
  }
  return Status::Ok();
}

PosixInputFile::PosixInputFile(const OpenedFile& opened, std::string path)
    : fd_(opened.fd),
      path_(std::move(path)),
      opened_(opened.st),
      left_(static_cast<std::uint64_t>(opened.st.st_size)) {}

PosixInputFile::~PosixInputFile() { ::close(fd_); }

StatusOr<std::size_t> PosixInputFile::Read(char* buffer, std::size_t size) {
  // With size 0 the record can't tell the end, so such a file is read until read() returns 0.
  if (Size() > 0 && left_ == 0) return std::size_t{0};
  for (;;) {
    ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) {
      const auto got = static_cast<std::uint64_t>(n);
      // Of 100 bytes, 60 read and then an end leave left_ at 40: the file shrank.
      if (n == 0 && left_ > 0 && size > 0) cut_short_ = true;
      // Stops at 0 instead of wrapping when a grown file yields more than was left, as 128 bytes
      // with 100 left.
      left_ = n == 0 ? 0 : left_ > got ? left_ - got : 0;
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR) return PosixError(FsAction::kRead, path_, errno);
  }
}

// The view duplicates the descriptor, so it may outlive this object; on null the caller can still
// use Read().
std::unique_ptr<MappedFile> PosixInputFile::Map() { return MapOpenFile(fd_, path_, opened_); }

Status PosixInputFile::Check() const {
  if (cut_short_) {
    return Status(FsAction::kRead, FsCode::kSystem, path_,
                  std::string(platform_text::kChangedWhileRead));
  }
  return CheckUnchanged(fd_, path_, opened_);
}

Status PosixInputFile::Rewind() {
  if (::lseek(fd_, 0, SEEK_SET) != 0) return PosixError(FsAction::kRead, path_, errno);
  // Must go back with the offset: left at 0, it would make Read() report the end at once.
  left_ = Size();  // an end met early stays a change
  return Status::Ok();
}

}  // namespace zandrel
