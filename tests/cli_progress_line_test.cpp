/*
 * Checks the text shown while a batch or a removal runs, and the percentage in it. The line for a
 * batch has three shapes, chosen by whether a file is listed yet and whether listing has ended;
 * the line for a removal has one.
 */
#include <gtest/gtest.h>

#include "cli/progress_line.h"

namespace zandrel {
namespace {

TEST(ProgressLine, ShowsTheFilesDoneOfThoseListedWithAPercentage) {
  const struct {
    const char* label;
    BatchProgress progress;
    const char* line;
  } cases[] = {
      {"no file listed yet", {1, 0, 0, false}, "1 created ..."},
      {"the total may grow",
       {5, 3, 8, false},
       "files 3/8+ (37%, still listing folders), 5 created ..."},
      {"every folder listed", {12, 10, 40, true}, "files 10/40 (25%), 12 created ..."},
      {"all done", {50, 40, 40, true}, "files 40/40 (100%), 50 created ..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ProgressLine(c.progress), c.line);
  }
}

TEST(ProgressLine, TheRemovalShowsDoneOfTotal) {
  EXPECT_EQ(RemovalLine(0, 8000), "removing 0/8000 (0%) ...");
  EXPECT_EQ(RemovalLine(2000, 8000), "removing 2000/8000 (25%) ...");
  EXPECT_EQ(RemovalLine(3, 3), "removing 3/3 (100%) ...");
}

// With nothing to do, 0 of 0 must give 0 without dividing, and 9 of 8 stays at 100 rather than
// 112. In the last row, done times 100 exceeds a 32-bit int.
TEST(ProgressLine, PercentIsRoundedDownAndBounded) {
  const struct {
    int done, total, percent;
  } cases[] = {
      {0, 0, 0},
      {0, 7, 0},
      {1, 3, 33},
      {2, 3, 66},
      {199, 200, 99},
      {9, 8, 100},
      {2000000000, 2000000000, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.done) + "/" + std::to_string(c.total));
    EXPECT_EQ(PercentOf(c.done, c.total), c.percent);
  }
}

}  // namespace
}  // namespace zandrel
