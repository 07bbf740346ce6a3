// zandrel-cli with workers: what it prints, asks, exits with and writes is that of --jobs 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/default_platform.h"
#include "tests/support/cli_run.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Every file below `root` with its bytes, and every folder, by relative path.
std::map<std::string, std::string> TreeOf(const std::string& root) {
  std::map<std::string, std::string> tree;
  if (!std::filesystem::exists(root)) return tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string relative = std::filesystem::relative(entry.path(), root).string();
    tree[relative] = entry.is_directory() ? "/" : ReadFile(entry.path().string());
  }
  return tree;
}

TEST(CliJobs, WorkersPrintAskAndWriteWhatOneFileAtATimeDoes) {
  TempDir dir;
  // Mixed spellings across files: "A" answers one of them in every file after it.
  for (int i = 0; i < 30; ++i) {
    const std::string n = std::to_string(10 + i);
    WriteFile(dir / ("MyApp/a" + n + ".cpp"), "MyApp " + n + "\n");
    WriteFile(dir / ("MyApp/res/b" + n + ".ico"), std::string("\0MyApp", 6));
    WriteFile(dir / ("MyApp/sub/c" + n + ".h"),
              i % 7 == 3 ? "Myapp MYapp\r\nmyapp\r\n" : "MYAPP_" + n + "\r\n");
  }
  WriteFile(dir / "MyApp/sub/Makefile", "myapp:\n");
  const struct {
    const char* label;
    std::vector<std::string> options;
    std::string input;  // standard input, the answers
  } cases[] = {
      {"answers, with A", {}, "A\ny\nn\na\ny\nA\nn\nn\ny\n"},
      {"the answers running out", {}, "y\nn\n"},
      {"a cancel", {}, "y\nc\n"},
      {"--answer all", {"--answer", "all"}, ""},
      {"--unlisted text", {"--unlisted", "text", "--answer", "convert"}, ""},
      {"--dry-run", {"--dry-run", "--answer", "skip"}, ""},
  };
  const std::unique_ptr<FileSystem> fs = DefaultFileSystem();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<testing::CliRun> runs;
    std::vector<std::map<std::string, std::string>> trees;
    for (const char* jobs : {"1", "8"}) {
      std::vector<std::string> args = {"zandrel-cli", "--from", "MyApp", "--to",
                                       "NewTool",     "--jobs", jobs};
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.push_back(dir / "MyApp");
      runs.push_back(testing::RunCliInProcess(*fs, args, c.input));
      trees.push_back(TreeOf(dir / "NewTool"));
      std::filesystem::remove_all(dir / "NewTool");
    }
    EXPECT_EQ(runs[1].status, runs[0].status);
    EXPECT_EQ(runs[1].out, runs[0].out);
    EXPECT_EQ(runs[1].err, runs[0].err);
    EXPECT_EQ(trees[1], trees[0]);
    // Something to compare: a mirror (but for the dry run), and questions where asked.
    EXPECT_EQ(trees[0].empty(), c.options.size() > 0 && c.options[0] == "--dry-run");
    EXPECT_EQ(runs[0].err.find(":1:\n") != std::string::npos, c.options.empty());
  }
}

}  // namespace
}  // namespace zandrel
