// zandrel-cli says why each failed read, write, copy, listing or folder creation failed, one line
// on stderr each, and does not exit 0 after one.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "cli/run_cli.h"
#include "platform/default_platform.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/support/cli_run.h"
#include "tests/support/program_text.h"
#include "tests/support/system_reason.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::NoSuchFolderReason;
using testing::ProgramText;
using testing::ReadFile;
using testing::TempDir;
using testing::WithDir;
using testing::WriteFile;

struct Case {
  const char* name;
  std::vector<std::string> dropped;  // below the temporary folder
  std::optional<FsOp> fail;          // the operation that fails, if any
  int nth;                           // which call of it
  std::string expected_err;          // "DIR/path" stands for the path in the temporary folder
  std::string expected_log_line;     // a line the log still holds
};

TEST(CliFailures, EachFailureIsReportedWithItsReason) {
  const std::string io = InjectedReason();
  const Case kCases[] = {
      {"read",
       {"a.cpp"},
       FsOp::kOpenRead,
       0,
       "zandrel-cli: cannot read DIR/a.cpp: " + io + "\n",
       ProgramText("a.cpp->$a.cpp 未変換\n")},
      // A path that names nothing stops the run before anything is done: the log stays empty.
      {"a path that names nothing",
       {"a.cpp", "gone.cpp"},
       std::nullopt,
       0,
       "zandrel-cli: cannot find DIR/gone.cpp: " + testing::NoSuchFileReason() + "\n",
       ""},
      {"write",
       {"a.cpp"},
       FsOp::kWrite,
       0,
       "zandrel-cli: cannot write DIR/$a.cpp: " + io + "\n",
       ProgramText("a.cpp->$a.cpp 未変換\n")},
      {"copy",
       {"b.ico"},
       FsOp::kCopy,
       0,
       "zandrel-cli: cannot write DIR/$b.ico: " + io + "\n",
       ProgramText("b.ico->$b.ico 未変換\n")},
      {"listing",
       {"FooApp"},
       FsOp::kList,
       1,
       ProgramText(
           "zandrel-cli: フォルダD&Dを検出しました。\n先頭フォルダ[だけ]を一括変換します\n") +
           "zandrel-cli: cannot list DIR/FooApp/res: " + io + "\n",
       ProgramText("個のファイル(フォルダ)を作成しました\n")},
      {"folder creation",
       {"FooApp"},
       FsOp::kCreateFolder,
       1,
       ProgramText(
           "zandrel-cli: フォルダD&Dを検出しました。\n先頭フォルダ[だけ]を一括変換します\n") +
           "zandrel-cli: cannot create the folder DIR/BarApp/res: " + io +
           "\n"
           "zandrel-cli: cannot write DIR/BarApp/res/BarApp.ico: " +
           NoSuchFolderReason() + "\n",
       ProgramText("個のファイル(フォルダ)を作成しました\n")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "a.cpp", "Foo\n");
    WriteFile(dir / "b.ico", "Foo");
    WriteFile(dir / "FooApp/FooApp.cpp", "Foo\n");
    WriteFile(dir / "FooApp/res/FooApp.ico", "Foo");
    const std::unique_ptr<FileSystem> real = DefaultFileSystem();
    FaultyFileSystem faulty(*real);
    if (c.fail) faulty.FailOp(*c.fail, c.nth);
    WriteFile(dir / "defaults.ini", "");  // no table: the built-in one
    std::vector<std::string> args = {"zandrel-cli", "--from",     "Foo",
                                     "--to",        "Bar",        "--answer",
                                     "convert",     "--settings", dir / "defaults.ini"};
    for (const std::string& item : c.dropped) args.push_back(dir / item);
    const testing::CliRun run = testing::RunCliInProcess(faulty, args);
    const int status = run.status;
    const std::string& log = run.out;
    EXPECT_EQ(run.err, WithDir(dir, c.expected_err));
    if (c.expected_log_line.empty()) {
      EXPECT_EQ(log, "");
    } else {
      EXPECT_NE(log.find(c.expected_log_line), std::string::npos) << log;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadFile(dir / "a.cpp"), "Foo\n");
  }
}

}  // namespace
}  // namespace zandrel
