// The contract suite against the POSIX file system and the preview over it.
#include <unistd.h>

#include <set>

#include "platform/posix/posix_file_system.h"
#include "platform/preview_file_system.h"
#include "tests/contract/file_system_contract.h"

namespace zandrel::testing {
namespace {

bool MakeSymlink(const std::string& target, const std::string& link) {
  return ::symlink(target.c_str(), link.c_str()) == 0;
}

// The preview over the real file system; what it would write reads back at the suite's paths.
std::unique_ptr<FileSystem> MakePreview(FileSystem& real, const std::string& root) {
  std::set<std::string> read_back;
  for (const char* name : {"old.txt", "new.txt", "p.sh", "dest.ico", "fresh.ico"}) {
    read_back.insert(root + "/" + name);
  }
  return std::make_unique<PreviewFileSystem>(
      real, [](std::string_view) {}, std::move(read_back));
}

INSTANTIATE_TEST_SUITE_P(
    Posix, FileSystemContract,
    ::testing::Values(FileSystemUnderTest{"Posix",
                                          [](FileSystem&, const std::string&) {
                                            return std::unique_ptr<FileSystem>(
                                                std::make_unique<PosixFileSystem>());
                                          },
                                          true, MakeSymlink},
                      FileSystemUnderTest{"Preview", MakePreview, true, MakeSymlink}),
    ContractName);

}  // namespace
}  // namespace zandrel::testing
