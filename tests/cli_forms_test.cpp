// zandrel-cli --forms on a small tree: the forms of FROM replaced in names and in contents (bytes
// and UTF-16), and stderr's count of each; without it, the same tree as FROM alone gives.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/utf16_support/utf16_text.h"

namespace zandrel {
namespace {

using testing::CliPath;
using testing::ListTree;
using testing::ProgramText;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;

// Text as UTF-16LE after its byte-order mark.
std::string Utf16Le(std::string_view text) {
  return testing::Utf16Bytes(testing::Units(text), ByteOrder::kLittle);
}

struct TreeCase {
  const char* name;
  std::vector<std::string> options;                        // between --to TO and the path
  const char* tree;                                        // the mirror, as ListTree gives it
  std::vector<std::pair<std::string, std::string>> files;  // path in the mirror, contents
  std::string err_end;                                     // how stderr ends
};

TEST(CliForms, NamesAndContentsOfATree) {
  const std::string sln = "win32-darkmode\r\nWIN32DARKMODE\r\n";
  const std::string header = "#define WIN32_DARKMODE\nnamespace win32darkmode {}\n";
  const std::string source = "#include \"win32_darkmode.h\"\n";
  const std::string readme = "win32darkmode win32-darkmode\n";
  const TreeCase cases[] = {
      {"forms",
       {"--forms"},
       "dark-kit.sln\nreadme.txt\nsrc/\nsrc/dark_kit.h\nsrc/darkkit.cpp\n",
       {{"dark-kit.sln", "dark-kit\r\nDARKKIT\r\n"},
        {"src/dark_kit.h", "#define DARK_KIT\nnamespace darkkit {}\n"},
        {"src/darkkit.cpp", "#include \"dark_kit.h\"\n"},
        {"readme.txt", Utf16Le("darkkit dark-kit\n")}},
       // Names: the folder and the .sln (FROM), Win32Darkmode.cpp, win32_darkmode.h; contents:
       // the .sln's two lines, the header's two, the source's include and the readme's two.
       ProgramText("zandrel-cli: 形式 win32-darkmode: 4 件 (名前 2, 内容 2)\n"
                   "zandrel-cli: 形式 win32darkmode: 4 件 (名前 1, 内容 3)\n"
                   "zandrel-cli: 形式 win32_darkmode: 3 件 (名前 1, 内容 2)\n")},
      {"FROM alone",
       {},
       "dark-kit.sln\nreadme.txt\nsrc/\nsrc/Win32Darkmode.cpp\nsrc/win32_darkmode.h\n",
       {{"dark-kit.sln", "dark-kit\r\nWIN32DARKMODE\r\n"},
        {"src/win32_darkmode.h", header},
        {"src/Win32Darkmode.cpp", source},
        {"readme.txt", Utf16Le("win32darkmode dark-kit\n")}},
       ProgramText("先頭フォルダ[だけ]を一括変換します\n")},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "win32-darkmode/win32-darkmode.sln", sln);
    WriteFile(dir / "win32-darkmode/src/win32_darkmode.h", header);
    WriteFile(dir / "win32-darkmode/src/Win32Darkmode.cpp", source);
    WriteFile(dir / "win32-darkmode/readme.txt", Utf16Le(readme));
    std::vector<std::string> args = {CliPath(),  "--from", "win32-darkmode", "--to", "dark-kit",
                                     "--answer", "all"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(dir / "win32-darkmode");
    const auto result = RunProgram(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ListTree(dir / "dark-kit"), c.tree);
    for (const auto& [path, contents] : c.files) {
      EXPECT_EQ(ReadFile(dir / ("dark-kit/" + path)), contents) << path;
    }
    ASSERT_GE(result.err.size(), c.err_end.size()) << result.err;
    EXPECT_EQ(result.err.substr(result.err.size() - c.err_end.size()), c.err_end) << result.err;
    // The sources are as they were.
    EXPECT_EQ(ReadFile(dir / "win32-darkmode/win32-darkmode.sln"), sln);
  }
}

TEST(CliForms, ListTypesTakesNoForms) {
  const auto result = RunProgram({CliPath(), "--list-types", "--forms"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("--list-types takes only --settings"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace zandrel
