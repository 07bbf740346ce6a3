// Folder trees with symbolic links and FIFOs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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

TEST_F(FolderTreeTest, LinksToFoldersAndSpecialFilesAreLeftAlone) {
  WriteFile(dir / "outside/Foo.cpp", "Foo\n");
  WriteFile(dir / "FooApp/real.cpp", "Foo\n");
  WriteFile(dir / "FooApp/target.txt", "Foo\n");
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "FooApp/FooLink").c_str()), 0);
  ASSERT_EQ(::symlink("..", (dir / "FooApp/loop").c_str()), 0);
  ASSERT_EQ(::symlink("target.txt", (dir / "FooApp/Foo.txt").c_str()), 0);
  ASSERT_EQ(::symlink("missing", (dir / "FooApp/dangling.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "FooApp/pipe.txt").c_str(), 0644), 0);
  const auto r = Drop({dir / "FooApp"});
  EXPECT_EQ(r.log, ExpectedLog().FolderDone(dir / "BarApp", 4).Done());
  // The two links to folders, the dangling link and the FIFO are left out.
  EXPECT_EQ(CountsOf(r.outcome),
            (OutcomeCounts{.end = DropEnd::kFinished, .converted = 3, .skipped = 4}));
  using Entry = testing::RecordingHost::LeftOutEntry;
  const std::vector<Entry> left_out = {
      {dir / "FooApp/FooLink", LeftOutReason::kNotRegular, ""},
      {dir / "FooApp/dangling.txt", LeftOutReason::kNotRegular, ""},
      {dir / "FooApp/loop", LeftOutReason::kNotRegular, ""},
      {dir / "FooApp/pipe.txt", LeftOutReason::kNotRegular, ""},
  };
  EXPECT_EQ(host->left_out, left_out);
  EXPECT_EQ(ListTree(dir / "BarApp"), "Bar.txt\nreal.cpp\ntarget.txt\n");
  EXPECT_EQ(ReadFile(dir / "BarApp/Bar.txt"), "Bar\n");  // a link to a file reads as that file
}

// A link in the tree to a file the mirror writes is seen as the walk one file at a time sees it
// (the file made already, so passed by), whatever the workers have written when it is listed.
TEST_F(FolderTreeTest, ALinkToAnOutputIsSeenAsInTheWalkOneFileAtATime) {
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
    EXPECT_EQ(r.log, ExpectedLog().FolderDone(dir / "BarApp", 302).Done());
    EXPECT_EQ(CountsOf(r.outcome), (OutcomeCounts{.end = DropEnd::kFinished, .converted = 300}));
    EXPECT_TRUE(host->left_out.empty());
    std::filesystem::remove_all(dir / "BarApp");
  }
}

}  // namespace
}  // namespace zandrel
