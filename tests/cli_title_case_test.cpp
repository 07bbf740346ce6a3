// zandrel-cli --title-case on a small tree: FROM typed in lower case, its title form in names and
// contents (bytes and UTF-16) becomes TO's without a question; the other variants are asked.
#include <gtest/gtest.h>

#include <string>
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

// Builds the source and the expected bytes of the .rc file in the same way, so both sides of the
// comparison have the same encoding and byte order.
std::string Utf16Le(std::string_view text) {
  return testing::Utf16Bytes(testing::Units(text), ByteOrder::kLittle);
}

TEST(CliTitleCase, TheTitleFormFollowsToAndOnlyOtherVariantsAreAsked) {
  // Without the option three places are asked about: Sakura and SaKura in the .cpp file and Sakura
  // in the .rc file. With it only SaKura is left. The all-capitals SAKURA becomes MOMIJI without a
  // question in both rows.
  const struct {
    const char* what;
    std::vector<std::string> options;
    std::string input;  // the answers, one a line
    const char* tree;
    std::string cpp_name, cpp, rc;
    std::size_t questions;
  } cases[] = {
      {"--title-case",
       {"--title-case"},
       "y\n",
       "Momiji.cpp\nmomiji.rc\n",
       "Momiji.cpp",
       "// Momiji Editor, momiji, MOMIJI, momiji\n",
       Utf16Le("Momiji momiji\r\n"),
       1},
      {"without",
       {},
       "y\ny\ny\n",
       "momiji.cpp\nmomiji.rc\n",
       "momiji.cpp",
       "// momiji Editor, momiji, MOMIJI, momiji\n",
       Utf16Le("momiji momiji\r\n"),
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // The file name carries the title form too, so the option decides between Momiji.cpp and
    // momiji.cpp in the mirror.
    WriteFile(dir / "sakura/Sakura.cpp", "// Sakura Editor, sakura, SAKURA, SaKura\n");
    WriteFile(dir / "sakura/sakura.rc", Utf16Le("Sakura sakura\r\n"));
    std::vector<std::string> args = {CliPath(), "--from", "sakura", "--to", "momiji"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(dir / "sakura");
    const auto run = RunProgram(args, c.input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ListTree(dir / "momiji"), c.tree);
    EXPECT_EQ(ReadFile(dir / ("momiji/" + c.cpp_name)), c.cpp);
    EXPECT_EQ(ReadFile(dir / "momiji/momiji.rc"), c.rc);
    std::size_t questions = 0;
    // The searched text stops just before the kept spelling, so a question about any variant is
    // counted.
    for (std::size_t at = 0;
         (at = run.err.find("  a, y, A write \"momiji\"; n keeps \"", at)) != std::string::npos;
         ++at) {
      ++questions;
    }
    // The exact count matters in both directions: one more means a title form was asked about
    // despite the option, one fewer means a variant was converted silently.
    EXPECT_EQ(questions, c.questions) << run.err;
    // In the row with one question this proves that the one asked is SaKura, as the count alone
    // does not say which spelling it was.
    EXPECT_NE(run.err.find("n keeps \"SaKura\""), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace zandrel
