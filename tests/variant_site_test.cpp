/*
 * Checks the exact text that VariantSiteText makes of one occurrence in a line: a path header,
 * then the line indented by four spaces. A table runs both markings over plain, tabbed, wide, long
 * and control-byte lines, and a last check covers a cut that would fall inside a character.
 */
#include <gtest/gtest.h>

#include "cli/variant_site_text.h"

namespace zandrel {
namespace {

TEST(VariantSiteText, ShowsTheLineWithTheOccurrenceMarked) {
  const std::string long_line = std::string(100, 'a') + "Myapp" + std::string(100, 'b') + "\n";
  const struct {
    const char* name;
    // The fourth value is a byte offset, not a column: in the wide case it is 4, yet the caret
    // stands 3 columns in.
    VariantSite site;
    SiteMarking marking;
    std::string expected;
  } kCases[] = {
      {"caret",
       {"/p/a.cpp", 12, "int Myapp = 1;\r\n", 4, "Myapp"},
       SiteMarking::kCaret,
       "/p/a.cpp:12:\n    int Myapp = 1;\n        ^~~~~\n"},
      {"colour",
       {"/p/a.cpp", 3, "Myapp\n", 0, "Myapp"},
       SiteMarking::kColour,
       "/p/a.cpp:3:\n    \x1b[1;31mMyapp\x1b[0m\n"},
      {"no line number, tabs kept under the line",
       {"/p/a.cpp", 0, "\tx Myapp", 3, "Myapp"},
       SiteMarking::kCaret,
       "/p/a.cpp:\n    \tx Myapp\n    \t  ^~~~~\n"},
      {"wide characters take two columns",
       {"/p/a.rc", 1, "\xE3\x83\x84 Myapp", 4, "Myapp"},
       SiteMarking::kCaret,
       "/p/a.rc:1:\n    \xE3\x83\x84 Myapp\n       ^~~~~\n"},
      {"a long line is cut around the occurrence",
       {"/p/min.js", 1, long_line, 100, "Myapp"},
       SiteMarking::kCaret,
       "/p/min.js:1:\n    ..." + std::string(80, 'a') + "Myapp" + std::string(80, 'b') +
           "...\n       " + std::string(80, ' ') + "^~~~~\n"},
      {"control bytes are shown escaped, the caret still under the occurrence",
       {"/p/a.cpp", 2, "\x1b]0;owned\x07 \x7f\rMyapp\x1b[2J\r\n", 13, "Myapp"},
       SiteMarking::kCaret,
       "/p/a.cpp:2:\n    \\x1b]0;owned\\x07 \\x7f\\x0dMyapp\\x1b[2J\n"
       "    " +
           std::string(4 + 8 + 4 + 1 + 4 + 4, ' ') + "^~~~~\n"},
      {"in the colour form too, and in the file's name",
       {"/p/\x1b[31ma.cpp", 1, "\x08Myapp\n", 1, "Myapp"},
       SiteMarking::kColour,
       "/p/\\x1b[31ma.cpp:1:\n    \\x08\x1b[1;31mMyapp\x1b[0m\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VariantSiteText(c.site, c.marking), c.expected);
  }
  // A cut never splits a UTF-8 character.
  const std::string wide = "a\xE3\x83\x84" + std::string(78, 'a') + "Myapp";
  // The name starts at byte 1 + 3 + 78 = 82, so keeping 80 bytes before it would begin at byte 2,
  // inside the character at bytes 1 to 3. The cut moves on to byte 4, which leaves 78 letters.
  const std::string shown = VariantSiteText({"/p/x", 1, wide, 82, "Myapp"}, SiteMarking::kColour);
  EXPECT_EQ(shown, "/p/x:1:\n    ..." + std::string(78, 'a') + "\x1b[1;31mMyapp\x1b[0m\n");
}

}  // namespace
}  // namespace zandrel
