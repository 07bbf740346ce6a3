// --dry-run runs the drop as it would run, changes nothing, and prints exactly the changes the
// real run then makes.
#include <gtest/gtest.h>

#include "tests/support/dry_run_check.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::CompareWithRealRun;
using testing::TempDir;
using testing::WriteFile;

// Eight combinations, each in a fresh folder because the real run changes what it is given.
// Without the folder, the mixed spelling in a.cpp is the one place where the answer matters; with
// it, the folder comes first and has a mixed spelling of its own in Myapp.h. The stale $b.txt and
// the existing NewTool/res make the runs meet outputs that are already there.
TEST(DryRun, PrintsWhatTheRealRunDoes) {
  for (const char* answer : {"convert", "all", "cancel", "skip"}) {
    for (const bool folder : {true, false}) {
      SCOPED_TRACE(std::string(answer) + (folder ? " with the folder" : ""));
      TempDir dir;
      WriteFile(dir / "w/a.cpp", "MyApp Myapp\n");
      WriteFile(dir / "w/b.txt", "MyApp\n");
      WriteFile(dir / "w/$b.txt", "stale output\n");
      WriteFile(dir / "w/logo.ico", "icon");
      WriteFile(dir / "w/MyApp/MyApp.cpp", "MyApp\n");
      WriteFile(dir / "w/MyApp/x/Myapp.h", "Myapp MyApp\n");
      WriteFile(dir / "w/MyApp/res/MyApp.ico", "icon");
      WriteFile(dir / "w/NewTool/res/keep.txt", "an existing folder of the mirror");
      std::vector<std::string> args = {"--from",   "MyApp", "--to",          "NewTool",
                                       "--answer", answer,  dir / "w/b.txt", dir / "w/logo.ico"};
      if (folder) args.push_back(dir / "w/MyApp");
      args.push_back(dir / "w/a.cpp");
      CompareWithRealRun(dir, args);
    }
  }
}

TEST(DryRun, DecidesOnWhatTheRunWouldHaveMade) {
  {
    SCOPED_TRACE("a dropped file that an earlier item writes");
    TempDir dir;
    WriteFile(dir / "d/x.txt", "Foo\n");
    WriteFile(dir / "d/y.ico", "icon");
    // Dropped paths must exist; the first items overwrite these before they are read (a mode
    // other than ask replaces existing "$" files without a question).
    WriteFile(dir / "d/$x.txt", "stale\n");
    WriteFile(dir / "d/$y.ico", "stale");
    CompareWithRealRun(dir, {"--from", "Foo", "--to", "FooFoo", "--answer", "all", dir / "d/x.txt",
                             dir / "d/$x.txt", dir / "d/y.ico", dir / "d/$y.ico"});
  }
  {
    SCOPED_TRACE("outputs into an existing mirror");
    TempDir dir;
    WriteFile(dir / "FooProj/Foo/a.cpp", "Foo x\n");
    WriteFile(dir / "FooProj/Other/keep.txt", "Foo\n");
    WriteFile(dir / "ZedProj/Other/keep.txt", "old\n");
    CompareWithRealRun(dir, {"--from", "Foo", "--to", "Zed", dir / "FooProj"});
  }
}

}  // namespace
}  // namespace zandrel
