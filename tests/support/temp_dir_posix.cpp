/*
 * Makes, fills in and removes temporary folders with POSIX calls. The constructor has mkdtemp
 * create the folder, and the destructor removes the tree from the bottom up.
 */
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "tests/support/temp_dir.h"

namespace zandrel::testing {

TempDir::TempDir() {
  // mkdtemp writes the name it chose over the X's, so the string must be writable and is the path
  // afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "zandrel-test.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

namespace {

// Removes `name` in the folder `dir` and everything below it, relative to open folders, so that
// trees deeper than PATH_MAX go too.
void RemoveAt(int dir, const char* name) {
  if (::unlinkat(dir, name, 0) == 0) return;
  // O_NOFOLLOW keeps the removal from going through a link into another tree.
  const int fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (DIR* d = ::fdopendir(fd)) {
    // The names are collected first, so that no entry is removed while the folder is still being
    // read.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(d)) {
      const std::string_view n = entry->d_name;
      if (n != "." && n != "..") names.emplace_back(n);
    }
    for (const std::string& n : names) RemoveAt(::dirfd(d), n.c_str());
    ::closedir(d);
  } else {
    ::close(fd);
  }
  ::unlinkat(dir, name, AT_REMOVEDIR);
}

}  // namespace

TempDir::~TempDir() { RemoveAt(AT_FDCWD, path_.c_str()); }

void MakeFolders(const std::string& path) {
  // For /a/b/c the loop makes /a and /a/b, and the call after it the last folder.
  for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    ::mkdir(path.substr(0, at).c_str(), 0755);
  }
  ::mkdir(path.c_str(), 0755);
}

}  // namespace zandrel::testing
