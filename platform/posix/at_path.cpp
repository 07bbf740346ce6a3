/*
 * Walks down the folders of an overlong path, opening each piece relative to the last and closing
 * the one before. The final folder stays open until the destructor, so the system call must come
 * before that.
 */
#include "platform/posix/at_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace zandrel {

AtPath::AtPath(const std::string& path) : dir_(AT_FDCWD), name_(path.c_str()) {
  if (path.size() < PATH_MAX) return;
  const std::size_t last = path.rfind('/');
  // The name alone must fit with its NUL, as it cannot be split.
  if (last == std::string::npos || path.size() - last > PATH_MAX) {
    dir_ = kUnreachable;
    errno = ENAMETOOLONG;
    return;
  }
  name_ = path.c_str() + last + 1;
  int dir = ::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::size_t pos = path[0] == '/' ? 1 : 0;
  // Open the folders in pieces shorter than PATH_MAX, each ending at a separator.
  while (dir >= 0 && pos < last) {
    std::size_t end = last;
    if (end - pos >= PATH_MAX - 1) {
      // Cuts at the last separator that keeps the piece within PATH_MAX - 2 bytes; a single
      // component longer than that fails.
      end = path.rfind('/', pos + PATH_MAX - 2);
      if (end == std::string::npos || end <= pos) {
        ::close(dir);
        dir = -1;
        errno = ENAMETOOLONG;
        break;
      }
    }
    const std::string piece = path.substr(pos, end - pos);
    const int next = ::openat(dir, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ::close(dir);
    dir = next;
    pos = end + 1;
  }
  if (dir < 0) {
    dir_ = kUnreachable;
    return;
  }
  dir_ = dir;
  owned_ = true;
}

AtPath::~AtPath() {
  if (owned_) ::close(dir_);
}

}  // namespace zandrel
