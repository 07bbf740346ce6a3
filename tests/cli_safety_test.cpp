// zandrel-cli refuses what would write outside the drop or onto its source, saying why.
#include <gtest/gtest.h>

#include "platform/default_platform.h"
#include "tests/support/cli_run.h"
#include "tests/support/program_text.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::CliRun;
using testing::ListTree;
using testing::ProgramText;
using testing::ReadFile;
using testing::TempDir;
using testing::WithDir;
using testing::WriteFile;

// zandrel-cli with the built-in table (from an empty settings file outside `dir`) and `args`.
CliRun RunCli(const TempDir& dir, std::vector<std::string> args) {
  (void)dir;
  static const TempDir settings;
  // The static folder outlives each single test and is shared by all calls, so the settings file
  // stays out of the trees that the tests list and compare.
  WriteFile(settings / "defaults.ini", "");
  // Inserted at the front, so the program name stays first and a test's own arguments, --dry-run
  // among them, follow the fixed options. With --answer all a run settles spellings without
  // reading an answer.
  args.insert(args.begin(),
              {"zandrel-cli", "--settings", settings / "defaults.ini", "--answer", "all"});
  const std::unique_ptr<FileSystem> fs = DefaultFileSystem();
  return testing::RunCliInProcess(*fs, args);
}

TEST(CliSafety, NamesWithASeparatorAreRefusedBeforeAnythingIsDone) {
  TempDir dir;
  WriteFile(dir / "w/MyApp/MyApp.cpp", "MyApp\n");
  WriteFile(dir / "outside/NewTool.cpp", "mine\n");
  // Taken before the first run and compared once after the last: a path left behind by the dry or
  // the real run of a case fails the test.
  const std::string before = ListTree(dir.path());
  const std::string sep(1, testing::Separator());
  const std::vector<std::vector<std::string>> cases = {
      {"--from", "MyApp", "--to", ".." + sep + ".." + sep + "outside"},
      {"--from", "MyApp", "--to", "a/b"},
      {"--from", "/", "--to", "x"},
  };
  for (const auto& names : cases) {
    // A case is laid out as --from, FROM, --to, TO, so index 3 is the TO value.
    SCOPED_TRACE(names[3]);
    std::vector<std::string> args = names;
    args.push_back(dir / "w/MyApp");
    for (const bool dry : {true, false}) {
      std::vector<std::string> run_args = args;
      if (dry) run_args.insert(run_args.begin(), "--dry-run");
      const CliRun run = RunCli(dir, run_args);
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err,
                "zandrel-cli: --from and --to take a name without a path separator\nTry "
                "'zandrel-cli --help' for more information.\n");
      EXPECT_EQ(run.out, "");
    }
  }
  EXPECT_EQ(ListTree(dir.path()), before);
}

TEST(CliSafety, AFolderWithoutFromInItsNameIsNotConvertedInPlace) {
  TempDir dir;
  WriteFile(dir / "Proj/Abc.txt", "Abc one\n");
  WriteFile(dir / "Proj/Zed.txt", "Zed one\n");
  // Proj does not contain Abc, so its converted name would be Proj again and the output would land
  // in the source folder.
  const CliRun run = RunCli(dir, {"--from", "Abc", "--to", "Zed", dir / "Proj"});
  EXPECT_EQ(run.status, 1);
  // Abc.txt would become Zed.txt, which already exists with its own text; the unchanged content
  // and listing show that the clash was not resolved by overwriting.
  EXPECT_EQ(ReadFile(dir / "Proj/Zed.txt"), "Zed one\n");
  EXPECT_EQ(ListTree(dir / "Proj"), "Abc.txt\nZed.txt\n");
  EXPECT_NE(run.out.find(ProgramText("置換条件に合わないのでキャンセルしました。")),
            std::string::npos);
  // Said once, with the folder and FROM named; nothing says the source will be overwritten.
  EXPECT_NE(run.err.find(WithDir(dir, "DIR/Proj")), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("overwritten"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("destination is the source"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace zandrel
