/*
 * Opens one folder at a time relative to a parent descriptor that is already open, and gives back
 * the new descriptor as a FolderHandle for the caller to hand to Close(). Refused opens go through
 * WayRefused(), which tells a link from other failures.
 */
#include "platform/posix/posix_folder_opener.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_error.h"

namespace zandrel {
namespace {

// Why the folder `name` on the way to `path` could not be opened from its parent `dir`.
Status WayRefused(FsAction action, const std::string& path, int dir, const std::string& name,
                  int error) {
  struct stat st;
  // O_DIRECTORY with O_NOFOLLOW may report a link as either error, and a plain file gives ENOTDIR
  // too, so the entry itself is looked at.
  if ((error == ELOOP || error == ENOTDIR) &&
      ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    return Status(action, FsCode::kNotRegularFile, path,
                  "a folder on the way (" + name + ") is a link, which is not followed");
  }
  return PosixError(action, path, error);
}

}  // namespace

StatusOr<FolderHandle> PosixFolderOpener::OpenBelow(FolderHandle parent, std::string_view name,
                                                    bool create, FsAction action,
                                                    const std::string& path) {
  const int dir = static_cast<int>(parent);
  const std::string entry(name);
  // An entry that already exists fails here with EEXIST: `create` asks for a new folder.
  if (create && ::mkdirat(dir, entry.c_str(), 0777) != 0) return PosixError(action, path, errno);
  int fd;
  do {
    fd = ::openat(dir, entry.c_str(), kFolderHandle | O_NOFOLLOW);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return WayRefused(action, path, dir, entry, errno);
  return FolderHandle{fd};
}

void PosixFolderOpener::Close(FolderHandle folder) { ::close(static_cast<int>(folder)); }

}  // namespace zandrel
