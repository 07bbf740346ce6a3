// PosixFileSystem::ReplaceWhole: the settings file's atomic, durable replacement.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/posix/posix_file_system.h"

namespace zandrel {
namespace {

Status Failed(const std::string& path, int error) {
  return Status(FsAction::kWrite, error == ENOENT ? FsCode::kNotFound : FsCode::kSystem, path,
                ErrnoReason(error));
}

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

// Creates `folder` and its missing parents, the user's only (0700); 0 or the errno.
int CreateFolders(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) break;
  }
  if (::stat(folder.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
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

// Writes a temporary in the same folder, syncs it and renames it over the old file, then syncs
// the folder; the owner carries over where the process may set it.
Status PosixFileSystem::ReplaceWhole(const std::string& path, std::string_view bytes) {
  const std::string destination = Destination(path);
  const std::string folder = FolderOf(destination);
  if (const int error = CreateFolders(folder); error != 0) return Failed(path, error);
  struct stat old;
  const bool replacing = ::stat(destination.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) {
    return Status(FsAction::kWrite, FsCode::kNotRegularFile, path,
                  ErrnoReason(S_ISDIR(old.st_mode) ? EISDIR : EINVAL));
  }
  const std::size_t slash = destination.rfind('/');
  const std::string name = slash == std::string::npos ? destination : destination.substr(slash + 1);
  std::string temp = (folder == "/" ? "" : folder) + "/." + name + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Failed(path, errno);
  int error = 0;
  if (replacing) {
    const bool owned = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    if (::fchmod(fd, old.st_mode & (owned ? 07777 : 0777)) != 0) error = errno;
  }
  if (error == 0 && (!WriteAll(fd, bytes) || ::fsync(fd) != 0)) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), destination.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return Failed(path, error);
  }
  // Makes the rename itself durable; the file is already replaced, so a failure here is not one.
  int folder_fd;
  do {
    folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (folder_fd < 0 && errno == EINTR);
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return Status::Ok();
}

}  // namespace zandrel
