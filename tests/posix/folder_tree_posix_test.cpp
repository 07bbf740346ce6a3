// Folder trees with symbolic links and FIFOs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "tests/support/drop_fixture.h"
#include "tests/support/expected_log.h"

namespace zandrel {
namespace {

using testing::CountsOf;
using testing::ExpectedLog;
using testing::ListTree;
using testing::OutcomeCounts;
using testing::ReadFile;
using testing::WriteFile;

using FolderTreeTest = testing::DropFixture;

TEST_F(FolderTreeTest, LinksAreMadeAgainAsLinksAndSpecialFilesAreLeftAlone) {
  WriteFile(dir / "outside/Foo.cpp", "Foo\n");
  WriteFile(dir / "FooApp/real.cpp", "Foo\n");
  WriteFile(dir / "FooApp/target.txt", "Foo\n");
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "FooApp/FooLink").c_str()), 0);
  ASSERT_EQ(::symlink("..", (dir / "FooApp/loop").c_str()), 0);
  ASSERT_EQ(::symlink("target.txt", (dir / "FooApp/Foo.txt").c_str()), 0);
  ASSERT_EQ(::symlink("missing", (dir / "FooApp/dangling.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "FooApp/pipe.txt").c_str(), 0644), 0);
  const auto r = Drop({dir / "FooApp"});
  EXPECT_EQ(r.log, ExpectedLog().FolderDone(dir / "BarApp", 7).Done());
  // The four links are made again as links (counted as copies); the FIFO is left out.
  EXPECT_EQ(CountsOf(r.outcome),
            (OutcomeCounts{.end = DropEnd::kFinished, .converted = 2, .copied = 4, .skipped = 1}));
  using Entry = testing::RecordingHost::LeftOutEntry;
  const std::vector<Entry> left_out = {{dir / "FooApp/pipe.txt", LeftOutReason::kNotRegular, ""}};
  EXPECT_EQ(host->left_out, left_out);
  std::set<std::string> names;  // listed by name: a link is not resolved
  for (const auto& entry : std::filesystem::directory_iterator(dir / "BarApp")) {
    names.insert(entry.path().filename());
  }
  EXPECT_EQ(names, (std::set<std::string>{"Bar.txt", "BarLink", "dangling.txt", "loop", "real.cpp",
                                          "target.txt"}));
  const std::pair<const char*, std::string> links[] = {
      {"Bar.txt", "target.txt"},
      {"BarLink", dir / "outside"},  // outside the dropped folder: kept as it was
      {"dangling.txt", "missing"},
      {"loop", ".."},
  };
  for (const auto& [name, target] : links) {
    SCOPED_TRACE(name);
    std::error_code error;
    EXPECT_EQ(std::filesystem::read_symlink(dir / ("BarApp/" + std::string(name)), error).string(),
              target);
  }
  EXPECT_EQ(ReadFile(dir / "BarApp/target.txt"), "Bar\n");
}

// A link in the tree to a file the mirror writes is made again as it is, never read, whatever
// the workers have written when it is listed.
TEST_F(FolderTreeTest, ALinkToAnOutputIsMadeAgainWithoutBeingRead) {
  for (int i = 0; i < 300; ++i) {
    WriteFile(dir / ("FooApp/a" + std::to_string(1000 + i) + ".cpp"), "Foo\n");
  }
  // Listed after every file above, and leading to the output of the last of them.
  std::filesystem::create_directories(dir / "FooApp/zz");
  ASSERT_EQ(::symlink("../../BarApp/a1299.cpp", (dir / "FooApp/zz/Foo.cpp").c_str()), 0);
  for (const int jobs : {1, 8}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    DropOptions options;
    options.jobs = jobs;
    const auto r = Drop({dir / "FooApp"}, {.options = &options});
    EXPECT_EQ(r.log, ExpectedLog().FolderDone(dir / "BarApp", 303).Done());
    EXPECT_EQ(CountsOf(r.outcome),
              (OutcomeCounts{.end = DropEnd::kFinished, .converted = 300, .copied = 1}));
    EXPECT_TRUE(host->left_out.empty());
    std::error_code error;
    EXPECT_EQ(std::filesystem::read_symlink(dir / "BarApp/zz/Bar.cpp", error),
              "../../BarApp/a1299.cpp");
    std::filesystem::remove_all(dir / "BarApp");
  }
}

}  // namespace
}  // namespace zandrel
