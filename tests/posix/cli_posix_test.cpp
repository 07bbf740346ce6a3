// zandrel-cli under a shell: a current folder that is gone, an output that cannot be written.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::CliPath;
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

}  // namespace
}  // namespace zandrel
