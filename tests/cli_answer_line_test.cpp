// Answer lines: as typed, without their line end, and never longer than the limit in memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/answer_line.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

// Every read of `input` until its end: each line, or "<too long>".
std::vector<std::string> ReadAll(const std::string& input) {
  // The folder is made anew for each call, so the cases share no input file.
  testing::TempDir dir;
  testing::WriteFile(dir / "in", input);
  // Binary mode hands the CR bytes over untranslated, which the CR LF cases depend on.
  std::FILE* in = std::fopen((dir / "in").c_str(), "rb");
  EXPECT_NE(in, nullptr);
  if (in == nullptr) return {};
  std::vector<std::string> reads;
  std::string line;
  // kEnd stops the loop before anything is stored, so empty input gives no reads, while an empty
  // line gives one empty string.
  for (AnswerLine read; (read = ReadAnswerLine(in, line)) != AnswerLine::kEnd;) {
    // The limit is checked before the result is looked at, so it holds for `line` after a too long
    // read as well.
    EXPECT_LE(line.size(), kMaxAnswerLine);
    reads.push_back(read == AnswerLine::kTooLong ? "<too long>" : line);
  }
  std::fclose(in);
  return reads;
}

TEST(ReadAnswerLine, KeepsLinesUpToTheLimitAndDiscardsLongerOnes) {
  // The line end does not count towards the limit: `full` with CR LF is two bytes longer than the
  // limit and still comes back whole.
  const std::string full(kMaxAnswerLine, 'y');
  const std::string over(kMaxAnswerLine + 1, 'y');
  const struct {
    const char* name;
    std::string input;
    std::vector<std::string> reads;
  } kCases[] = {
      {"lines", "y\nn\n", {"y", "n"}},
      {"CR LF", "y\r\nA\r\n", {"y", "A"}},
      {"a last line without its line feed", "a\nc", {"a", "c"}},
      {"an empty line", "\ny\n", {"", "y"}},
      {"nothing", "", {}},
      {"at the limit", full + "\ny\n", {full, "y"}},
      {"at the limit with CR LF", full + "\r\ny\n", {full, "y"}},
      {"one byte over", over + "\ny\n", {"<too long>", "y"}},
      {"one byte over with CR LF", over + "\r\ny\n", {"<too long>", "y"}},
      {"a CR inside a long line", full + "\rx\ny\n", {"<too long>", "y"}},
      {"a megabyte", std::string(1 << 20, 'A') + "\nn\n", {"<too long>", "n"}},
      {"a long last line", std::string(10000, 'y'), {"<too long>"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadAll(c.input), c.reads);
  }
}

}  // namespace
}  // namespace zandrel
