// The contract suite against the in-memory file system, spelling paths as this system does.
#include <vector>

#include "platform/messages.h"
#include "platform/testing/memory_file_system.h"
#include "tests/contract/file_system_contract.h"

namespace zandrel::testing {
namespace {

// Just the path rules are taken from the real file system, so the separator and the path limit are
// those of the platform the suite runs on. The root folder is put in by hand because the suite's
// paths lie below it and nothing on disk is mirrored here.
std::unique_ptr<FileSystem> MakeMemory(FileSystem& real, const std::string& root) {
  PathRules rules = real.Rules();
  // Overrides the platform's own answer, so names that differ in case stay apart even where the
  // real system folds them. It has to agree with names_ignore_case in the instantiation below.
  rules.names_ignore_case = false;
  auto memory = std::make_unique<MemoryFileSystem>(rules);
  memory->PutFolder(root);
  return memory;
}

// The cast is unchecked and holds because this function is paired with MakeMemory, which makes a
// MemoryFileSystem. Paired with another maker it would be undefined behaviour.
bool RewriteInPlace(FileSystem& tested, const std::string& path, const std::string& bytes) {
  return static_cast<MemoryFileSystem&>(tested).Rewrite(path, bytes);
}

INSTANTIATE_TEST_SUITE_P(Memory, FileSystemContract,
                         ::testing::Values(FileSystemUnderTest{.name = "Memory",
                                                               .make = MakeMemory,
                                                               .keeps_permissions = true,
                                                               .make_symlink = nullptr,
                                                               .names_ignore_case = false,
                                                               .self_contained = true,
                                                               .rewrite_in_place = RewriteInPlace}),
                         ContractName);

// The reads of a file come in the pieces asked for and fail from the byte asked for; written
// bytes are kept or only counted.
TEST(MemoryFiles, ReadAndWriteAsTheOptionsSay) {
  // The largest size_t, so the limit is never reached by the ten bytes of the test file.
  constexpr std::size_t kAll = static_cast<std::size_t>(-1);
  const struct {
    const char* name;
    // The pieces are used in turn and start over: {3, 1} on ten bytes gives 3, 1, 3, 1, and then
    // 2, because a third piece of 3 finds two bytes left.
    std::vector<std::size_t> pieces;  // the option read_pieces
    // Counts bytes over the whole file, not per read. With pieces of 2 and a limit of 5 the reads
    // give 2, 2, 1 and the next one fails.
    std::size_t readable;
    std::vector<std::size_t> reads;  // what each read gives, until the end or a failure
    bool fails;
  } kCases[] = {
      {"as much as asked", {}, kAll, {8, 2}, false},
      {"pieces in turn", {3, 1}, kAll, {3, 1, 3, 1, 2}, false},
      {"a piece of 0 is as much as asked", {0}, kAll, {8, 2}, false},
      {"failing after 5 bytes", {}, 5, {5}, true},
      {"pieces and a failure", {2}, 5, {2, 2, 1}, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryFileOptions options;
    options.read_pieces = c.pieces;
    options.readable = c.readable;
    MemoryFileSystem files({}, options);
    files.Put("/in", "0123456789");
    auto in = files.OpenRead("/in");
    ASSERT_TRUE(in);
    std::vector<std::size_t> reads;
    char buffer[8];
    // Declared outside the loop because its last value tells how the loop ended: 0 bytes for the
    // end of the file, or a failed status.
    StatusOr<std::size_t> read = std::size_t{0};
    while ((read = (*in)->Read(buffer, sizeof buffer)) && *read > 0) reads.push_back(*read);
    EXPECT_EQ(reads, c.reads);
    EXPECT_EQ(!read.ok(), c.fails);
    // Records the size asked for, not the size given: it is 8 even where the pieces hand out 2
    // bytes at a time.
    EXPECT_EQ(files.largest_read(), sizeof buffer);
  }
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "counted");
    // With keep_written off the bytes are dropped but still counted, so the contents are empty
    // while the size reads 7, the length of "written".
    MemoryFileSystem files({}, {.keep_written = keep});
    auto out = files.OpenWrite("/out", 0644);
    ASSERT_TRUE(out);
    ASSERT_TRUE((*out)->Write("written").ok());
    ASSERT_TRUE((*out)->Close().ok());
    EXPECT_EQ(files.Contents("/out"), keep ? "written" : "");
    EXPECT_EQ(files.Query("/out")->size, 7u);
  }
}

// A view shows every byte whatever the reads would give, unless views are turned off; it fails
// its check once the file's size changed in place.
TEST(MemoryFiles, ViewsShowTheWholeFileAndTellASizeChanged) {
  constexpr std::size_t kAll = static_cast<std::size_t>(-1);
  const struct {
    const char* name;
    std::size_t piece;     // the option read_pieces, as one piece
    std::size_t readable;  // the option readable
    bool map_files;
    std::string bytes;
    // An empty file gives no view, just as a system with views turned off does, so a caller has to
    // be ready for null and fall back to reads.
    bool viewed;
  } kCases[] = {
      {"as much as asked", 0, kAll, true, "0123456789", true},
      {"pieces and a failure after 5 bytes", 2, 5, true, "0123456789", true},
      {"an empty file", 0, kAll, true, "", false},
      {"views turned off", 0, kAll, false, "0123456789", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryFileOptions options;
    // Makes a list of one piece, also for 0, which the test above shows to mean as much as asked.
    options.read_pieces = {c.piece};
    options.readable = c.readable;
    options.map_files = c.map_files;
    MemoryFileSystem files({}, options);
    files.Put("/in", c.bytes);
    auto in = files.OpenRead("/in");
    ASSERT_TRUE(in);
    const std::unique_ptr<MappedFile> view = (*in)->Map();
    ASSERT_EQ(view != nullptr, c.viewed);
    // Null was expected here, as the assertion above has compared it with the case; there is
    // nothing more to look at.
    if (!view) continue;
    EXPECT_EQ(view->Bytes(), c.bytes);
    EXPECT_TRUE(view->Check().ok());
  }
  // The check compares sizes, not contents: ten other bytes in place of ten pass, while 3 or 13
  // bytes fail.
  const struct {
    const char* name;
    std::string rewritten;
    bool ok;
  } kRewrites[] = {
      {"the same size", "abcdefghij", true},
      {"cut short", "abc", false},
      {"grown", "abcdefghijklm", false},
  };
  for (const auto& c : kRewrites) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    files.Put("/in", "0123456789");
    auto in = files.OpenRead("/in");
    ASSERT_TRUE(in);
    const std::unique_ptr<MappedFile> view = (*in)->Map();
    ASSERT_TRUE(view);
    // Six of the ten bytes are read before the rewrite, so the reader's position lies inside the
    // longer new contents and beyond the end of "abc".
    char buffer[6];
    ASSERT_EQ((*in)->Read(buffer, sizeof buffer).value(), sizeof buffer);
    ASSERT_TRUE(files.Rewrite("/in", c.rewritten));
    // The view is no snapshot: it shows the new bytes, and in their new length, even where the
    // check then fails.
    EXPECT_EQ(view->Bytes(), c.rewritten);
    const Status checked = view->Check();
    EXPECT_EQ(checked.ok(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(checked.action(), FsAction::kRead);
      EXPECT_EQ(checked.path(), "/in");
      EXPECT_EQ(checked.reason(), platform_text::kChangedWhileRead);
    }
    // The file reads on from where it was, in its new bytes.
    std::string rest;
    StatusOr<std::size_t> read = std::size_t{0};
    while ((read = (*in)->Read(buffer, sizeof buffer)) && *read > 0) rest.append(buffer, *read);
    EXPECT_TRUE(read.ok());
    // The position stays at 6, so "abcdefghijklm" reads on with "ghijklm". For "abc" the reader is
    // past the end, which counts as the end and not as a failure; the size test also keeps substr
    // from throwing there.
    EXPECT_EQ(rest, c.rewritten.size() > 6 ? c.rewritten.substr(6) : "");
  }
  MemoryFileSystem files;
  files.PutFolder("/folder");
  // Rewrite needs an existing file: it neither creates a missing one nor touches a folder, and
  // says so by returning false.
  EXPECT_FALSE(files.Rewrite("/missing", "x"));
  EXPECT_FALSE(files.Rewrite("/folder", "x"));
}

}  // namespace
}  // namespace zandrel::testing
