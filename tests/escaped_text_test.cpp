// Names shown to the user: control bytes escaped as "\xNN", every other byte kept.
#include "platform/escaped_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zandrel {
namespace {

TEST(EscapedText, WritesControlBytesAsHexAndKeepsTheRest) {
  const struct {
    const char* name;
    std::string text;
    std::string escaped;
    std::string keeping_line_ends;
  } kCases[] = {
      {"plain", "MyApp.cpp", "MyApp.cpp", "MyApp.cpp"},
      {"empty", "", "", ""},
      {"erase and move up", "esc\x1b[2K\x1b[1A\x1b[2KMyApp.cpp",
       "esc\\x1B[2K\\x1B[1A\\x1B[2KMyApp.cpp", "esc\\x1B[2K\\x1B[1A\\x1B[2KMyApp.cpp"},
      {"LF", "nl\nfake", "nl\\x0Afake", "nl\\x0Afake"},
      {"CR", "cr\rfake", "cr\\x0Dfake", "cr\\x0Dfake"},
      {"tab", "a\tb", "a\\x09b", "a\\x09b"},
      {"DEL", "a\x7f", "a\\x7F", "a\\x7F"},
      {"NUL and 0x1F", std::string("a\0b\x1f", 4), "a\\x00b\\x1F", "a\\x00b\\x1F"},
      {"CR LF", "line\r\nnext\r\n", "line\\x0D\\x0Anext\\x0D\\x0A", "line\r\nnext\r\n"},
      {"LF CR", "a\n\rb", "a\\x0A\\x0Db", "a\\x0A\\x0Db"},
      {"CR CR LF", "a\r\r\n", "a\\x0D\\x0D\\x0A", "a\\x0D\r\n"},
      {"space and tilde stay", " ~", " ~", " ~"},
      // 表 in Shift-JIS is 0x95 0x5C: its trail byte is a backslash, never a control byte.
      {"Shift-JIS trail byte 0x5C", "\x95\x5c.txt", "\x95\x5c.txt", "\x95\x5c.txt"},
      {"UTF-8", "名前\xf0\x9f\x98\x80\x1b.txt", "名前\xf0\x9f\x98\x80\\x1B.txt",
       "名前\xf0\x9f\x98\x80\\x1B.txt"},
      {"bytes 0x80 and up stay", "\x80\xff", "\x80\xff", "\x80\xff"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EscapeControlBytes(c.text), c.escaped);
    EXPECT_EQ(EscapeControlBytesKeepingLineEnds(c.text), c.keeping_line_ends);
    // What is shown once is shown the same again.
    EXPECT_EQ(EscapeControlBytes(c.escaped), c.escaped);
  }
}

}  // namespace
}  // namespace zandrel
