// --dry-run where a link or a FIFO stands where the run writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/default_platform.h"
#include "tests/support/cli_run.h"
#include "tests/support/dry_run_check.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::CliRun;
using testing::CompareWithRealRun;
using testing::RunCliInProcess;
using testing::TempDir;
using testing::WriteFile;

// Each block builds its own tree in a fresh TempDir, so one case's links and FIFOs cannot reach
// the next, and SCOPED_TRACE names the block in a failure.
TEST(DryRun, DecidesOnWhatTheRunWouldHaveMadeOverLinksAndFifos) {
  {
    SCOPED_TRACE("a dangling link where the mirror goes");
    TempDir dir;
    WriteFile(dir / "FooApp/sub/a.txt", "Foo\n");
    // Foo becomes Bar, so FooApp's mirror is BarApp, the very path this link takes; symlink()
    // succeeds whether or not its target exists.
    ASSERT_EQ(::symlink("/nowhere", (dir / "BarApp").c_str()), 0);
    CompareWithRealRun(dir, {"--from", "Foo", "--to", "Bar", dir / "FooApp"});
  }
  {
    SCOPED_TRACE("outputs that cannot be written");
    TempDir dir;
    WriteFile(dir / "k/t.txt", "Foo\n");
    WriteFile(dir / "k/y.ico", "icon");
    // A file dropped by itself is written beside its source with $ in front, so these FIFOs occupy
    // the outputs of t.txt and y.ico, while u.txt's stays free.
    ASSERT_EQ(::mkfifo((dir / "k/$t.txt").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((dir / "k/$y.ico").c_str(), 0644), 0);
    WriteFile(dir / "k/u.txt", "Foo\n");
    CompareWithRealRun(
        dir, {"--from", "Foo", "--to", "Bar", dir / "k/t.txt", dir / "k/y.ico", dir / "k/u.txt"});
  }
  {
    SCOPED_TRACE("links in the dropped folder");
    TempDir dir;
    WriteFile(dir / "FooApp/Foo.txt", "Foo\n");
    // The target is relative and is itself renamed in the mirror, unlike the absolute one below.
    ASSERT_EQ(::symlink("Foo.txt", (dir / "FooApp/to-Foo").c_str()), 0);
    ASSERT_EQ(::symlink("/nowhere", (dir / "FooApp/dangling").c_str()), 0);
    CompareWithRealRun(dir, {"--from", "Foo", "--to", "Bar", dir / "FooApp"});
  }
}

TEST(DryRun, SaysWhichLinksItWouldMake) {
  TempDir dir;
  WriteFile(dir / "FooApp/Foo.txt", "Foo\n");
  ASSERT_EQ(::symlink("Foo.txt", (dir / "FooApp/to-Foo").c_str()), 0);
  const std::unique_ptr<FileSystem> fs = DefaultFileSystem();
  const CliRun preview = RunCliInProcess(
      *fs, {"zandrel-cli", "--from", "Foo", "--to", "Bar", "--dry-run", dir / "FooApp"});
  // Both name and target are renamed: to-Foo -> Foo.txt is announced as to-Bar -> Bar.txt, with
  // the target still relative.
  EXPECT_NE(preview.out.find("would link " + (dir / "BarApp/to-Bar") + " -> Bar.txt\n"),
            std::string::npos)
      << preview.out;
  // The preview must not create even the mirror folder.
  EXPECT_FALSE(testing::Exists(dir / "BarApp"));
}

}  // namespace
}  // namespace zandrel
