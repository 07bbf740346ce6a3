// The contract suite against the in-memory file system, spelling paths as this system does.
#include <vector>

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

// The reads of a file come in the pieces asked for and fail from the byte asked for; written
// bytes are kept or only counted.
TEST(MemoryFiles, ReadAndWriteAsTheOptionsSay) {
  const struct {
    const char* name;
    MemoryFileOptions options;
    std::vector<std::size_t> reads;  // what each read gives, until the end or a failure
    bool fails;
  } kCases[] = {
      {"as much as asked", {}, {8, 2}, false},
      {"pieces in turn", {.read_pieces = {3, 1}}, {3, 1, 3, 1, 2}, false},
      {"a piece of 0 is as much as asked", {.read_pieces = {0}}, {8, 2}, false},
      {"failing after 5 bytes", {.readable = 5}, {5}, true},
      {"pieces and a failure", {.read_pieces = {2}, .readable = 5}, {2, 2, 1}, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files({}, c.options);
    files.Put("/in", "0123456789");
    auto in = files.OpenRead("/in");
    ASSERT_TRUE(in);
    std::vector<std::size_t> reads;
    char buffer[8];
    StatusOr<std::size_t> read = std::size_t{0};
    while ((read = (*in)->Read(buffer, sizeof buffer)) && *read > 0) reads.push_back(*read);
    EXPECT_EQ(reads, c.reads);
    EXPECT_EQ(!read.ok(), c.fails);
    EXPECT_EQ(files.largest_read(), sizeof buffer);
  }
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "counted");
    MemoryFileSystem files({}, {.keep_written = keep});
    auto out = files.OpenWrite("/out", 0644);
    ASSERT_TRUE(out);
    ASSERT_TRUE((*out)->Write("written").ok());
    ASSERT_TRUE((*out)->Close().ok());
    EXPECT_EQ(files.Contents("/out"), keep ? "written" : "");
    EXPECT_EQ(files.Query("/out")->size, 7u);
  }
}

}  // namespace
}  // namespace zandrel::testing
