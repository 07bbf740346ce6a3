// The contract suite against the POSIX file system and the preview over it.
#include <fcntl.h>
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

// Truncates the file and writes `bytes` into it through a descriptor of its own.
bool RewriteInPlace(FileSystem&, const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written =
      ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && written;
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
                                          true, MakeSymlink, false, false, RewriteInPlace, true,
                                          true},
                      FileSystemUnderTest{"Preview", MakePreview, true, MakeSymlink, false, false,
                                          RewriteInPlace, true}),
    ContractName);

}  // namespace
}  // namespace zandrel::testing
