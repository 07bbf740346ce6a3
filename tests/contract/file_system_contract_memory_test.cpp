// The contract suite against the in-memory file system, spelling paths as this system does.
#include "platform/testing/memory_file_system.h"
#include "tests/contract/file_system_contract.h"

namespace zandrel::testing {
namespace {

std::unique_ptr<FileSystem> MakeMemory(FileSystem& real, const std::string& root) {
  PathRules rules = real.Rules();
  rules.names_ignore_case = false;
  auto memory = std::make_unique<MemoryFileSystem>(rules);
  memory->PutFolder(root);
  return memory;
}

INSTANTIATE_TEST_SUITE_P(Memory, FileSystemContract,
                         ::testing::Values(FileSystemUnderTest{.name = "Memory",
                                                               .make = MakeMemory,
                                                               .keeps_permissions = true,
                                                               .make_symlink = nullptr,
                                                               .names_ignore_case = false,
                                                               .self_contained = true}),
                         ContractName);

}  // namespace
}  // namespace zandrel::testing
