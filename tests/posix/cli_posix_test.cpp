// zandrel-cli under a shell: a current folder that is gone, an output that cannot be written, a
// file of patterns that cannot be read; names as bytes and command lines of any length.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::CliPath;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;

TEST(Cli, RelativePathsNeedTheCurrentFolder) {
  TempDir dir;
  WriteFile(dir / "gone/x.txt", "Foo");
  const auto result = RunProgram({"/bin/sh", "-c",
                                  "cd \"$1\" && rm x.txt && rmdir \"$1\" && exec \"$0\" --from Foo "
                                  "--to Bar x.txt",
                                  CliPath(), dir / "gone"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("zandrel-cli: cannot tell the current folder: ", 0), 0u) << result.err;
}

TEST(Cli, LostOutputIsAFailure) {
  TempDir dir;
  WriteFile(dir / "a.txt", "Foo\n");
  for (const char* dry_run : {"--dry-run", "--answer=all"}) {
    SCOPED_TRACE(dry_run);
    const auto result = RunProgram({"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", CliPath(),
                                    dry_run, "--from", "Foo", "--to", "Bar", dir / "a.txt"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("zandrel-cli: cannot write to standard output: "), std::string::npos);
  }
}

TEST(Cli, AnUnreadableFileOfPatternsStopsTheRun) {
  TempDir dir;
  WriteFile(dir / "patterns/inside", "");  // a folder where the file should be
  WriteFile(dir / "FooApp/a.cpp", "Foo\n");
  const auto result = RunProgram({CliPath(), "--from", "Foo", "--to", "Bar", "--exclude-from",
                                  dir / "patterns", dir / "FooApp"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  // The reason is the file system's own.
  EXPECT_EQ(
      result.err.rfind("zandrel-cli: cannot read the pattern file " + dir / "patterns" + ": ", 0),
      0u)
      << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  EXPECT_FALSE(testing::Exists(dir / "BarApp"));
}

// Names are any bytes on POSIX, not text in an encoding.
TEST(Cli, NamesAreBytes) {
  TempDir dir;
  const std::string latin1_from = "Caf\xe9";  // not valid UTF-8
  WriteFile(dir / ("-" + latin1_from + ".txt"), "Caf\xe9 CAF\xe9\n");
  const auto result = RunProgram({CliPath(), "--from", latin1_from, "--to", "Bar\xff", "--",
                                  dir / ("-" + latin1_from + ".txt")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadFile(dir / ("$-" + latin1_from + ".txt")), "Bar\xff BAR\xff\n");
}

TEST(Cli, NamesOfOneHundredKilobytes) {
  TempDir dir;
  const std::string from = "Foo" + std::string(100 << 10, 'o');
  const std::string to = "Bar" + std::string(100 << 10, 'r');
  WriteFile(dir / "a.txt", "[" + from + "]\n");
  const auto result = RunProgram({CliPath(), "--from", from, "--to", to, dir / "a.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(ReadFile(dir / "$a.txt") == "[" + to + "]\n");
}

}  // namespace
}  // namespace zandrel
