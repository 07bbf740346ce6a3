// HeldFolders over the folders of this system, opened with openat.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "platform/posix/posix_folder_opener.h"
#include "tests/held/held_folders_suite.h"
#include "tests/support/temp_dir.h"

namespace zandrel::testing {
namespace {

// Runs the shared suite on real folders below a temporary one, with file descriptors as the
// handles. The suite's paths are mapped below that folder, while the opener under test does the
// opening below the root.
struct PosixTree {
  using Char = char;
  TempDir dir;
  PosixFolderOpener posix;
  FolderOpener<char>& opener() { return posix; }
  FolderHandle OpenRoot() { return ::open(dir.path().c_str(), kFolderHandle); }
  std::string Path(const std::string& relative) const {
    return relative.empty() ? dir.path() : dir / relative;
  }
  void MakeFolder(const std::string& relative) {
    std::filesystem::create_directories(Path(relative));
  }
  bool MakeLink(const std::string& relative, const std::string& target) {
    // A relative target would be resolved from the link's own folder, so Path is applied to it
    // too. On false the suite skips the rest of its link test.
    return ::symlink(Path(target).c_str(), Path(relative).c_str()) == 0;
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Posix, HeldFoldersSuite, PosixTree);

}  // namespace
}  // namespace zandrel::testing
