/*
 * Reads a regular file of bounded size into memory, and replaces a file by way of a temporary one
 * in the same folder. A replacement finds the destination behind links, makes its folders, carries
 * over the old owner and mode, writes and syncs, and only then renames. Until that rename the old
 * file stays in place, and a failure on the way removes the temporary file.
 */
#include "platform/posix/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace zandrel {
namespace {

// Retries an open that a signal interrupted, and adds O_CLOEXEC so that the descriptor does not
// pass to an executed program.
int OpenNoInterrupt(const char* path, int flags) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// One write may take only part of the bytes, so the view shrinks by what went out until it is
// empty.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Creates `folder` and its missing parents; true when it is a folder afterwards.
bool CreateFolders(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  // Makes one prefix per slash, starting past a leading one: "/a/b" gives "/a", then the whole
  // path once find() returns npos.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    // EEXIST covers parents that were there before or that another process made meanwhile.
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The file that writing `path` must replace: the end of its chain of links, when there is one.
std::string Destination(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

}  // namespace

WholeFile ReadWholeFile(const std::string& path) {
  WholeFile file;
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the type is checked
  // afterwards, on the descriptor itself.
  const int fd = OpenNoInterrupt(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    // `file` still holds its default status, kMissing.
    if (errno == ENOENT || errno == ENOTDIR) return file;
    file.status = ReadStatus::kFailed;
    file.error = errno;
    return file;
  }
  struct stat st;
  // Counts as failed until the checks pass, so each refusing branch sets only the error.
  file.status = ReadStatus::kFailed;
  if (::fstat(fd, &st) != 0) {
    file.error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    file.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  } else if (static_cast<unsigned long long>(st.st_size) > kMaxWholeFileSize) {
    file.error = EFBIG;
  } else {
    file.status = ReadStatus::kRead;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        file.status = ReadStatus::kFailed;
        file.error = errno;
        break;
      }
      file.bytes.append(buffer.data(), static_cast<std::size_t>(n));
      // Checked again while reading, because the file may grow after fstat.
      if (file.bytes.size() > kMaxWholeFileSize) {
        file.status = ReadStatus::kFailed;
        file.error = EFBIG;
        break;
      }
    }
  }
  ::close(fd);
  if (file.status != ReadStatus::kRead) file.bytes.clear();
  return file;
}

bool ReplaceWholeFile(const std::string& path, std::string_view bytes) {
  const std::string destination = Destination(path);
  const std::string folder = FolderOf(destination);
  if (!CreateFolders(folder)) return false;
  struct stat old;
  const bool replacing = ::stat(destination.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) return false;

  const std::size_t slash = destination.rfind('/');
  const std::string name = slash == std::string::npos ? destination : destination.substr(slash + 1);
  // For "/a/b.ini" this is "/a/.b.ini.XXXXXX". Sharing the folder keeps the rename within one file
  // system, and "/" is left out so that the slash is not doubled.
  std::string temp = (folder == "/" ? "" : folder) + "/." + name + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  if (replacing) {
    // The owner carries over where the process may set it; the permission bits always must.
    const bool owned = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    // Comes after fchown, which may clear the setuid and setgid bits. If the owner could not be
    // set, those bits and the sticky bit are dropped, so that they do not take effect for a
    // different owner.
    ok = ::fchmod(fd, old.st_mode & (owned ? 07777 : 0777)) == 0;
  }
  // Synced before the rename, so that a crash does not leave the final name on contents that never
  // reached the disk.
  ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  ok = ok && ::rename(temp.c_str(), destination.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Makes the rename itself durable; the file is already replaced, so a failure here is not one.
  const int folder_fd = OpenNoInterrupt(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return true;
}

}  // namespace zandrel
