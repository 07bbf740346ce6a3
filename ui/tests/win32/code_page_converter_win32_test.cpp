// The backend's converter between the shell's bytes in the ANSI code page and the windows' text.
#include <gtest/gtest.h>

#include "ui/shell/win32/code_page_converter.h"

namespace zandrel::shell::win32 {
namespace {

// Each row runs up to three checks: bytes to UTF-8, the flag that says nothing was lost, and, for
// a whole row, the same bytes back again.
TEST(CodePageConverter, ReadsShiftJisAndMarksWhatItCannotRead) {
  const CodePageConverter converter(932);
  struct Case {
    const char* what;
    std::string bytes;
    std::string utf8;
    // False when a byte became U+FFFD, so the row has no way back. A bad lead byte does not
    // swallow what follows: 95 0A gives U+FFFD and then the newline.
    bool whole;
  } cases[] = {
      {"ASCII", "MyApp.cpp", "MyApp.cpp", true},
      {"表, its trail byte '\\'", "\x95\x5C", "表", true},
      {"ソ, its trail byte '\\'", "\x83\x5C", "ソ", true},
      {"a half-width katakana", "\xB1", "ｱ", true},
      {"a lead byte at the end", "My\x95", "My\xEF\xBF\xBD", false},
      {"a lead byte before no trail byte", "\x95\x0A", "\xEF\xBF\xBD\n", false},
      {"a byte that starts no character",
       "a\xA0"
       "b",
       "a\xEF\xBF\xBD"
       "b",
       false},
      {"empty", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(converter.ToUtf8(c.bytes), c.utf8);
    EXPECT_EQ(converter.IsWhole(c.bytes), c.whole);
    if (c.whole) {
      EXPECT_EQ(converter.FromUtf8(c.utf8), c.bytes) << "and back";
    }
  }
}

TEST(CodePageConverter, NeverSpellsACharacterByALookAlike) {
  const CodePageConverter converter(932);
  EXPECT_EQ(converter.FromUtf8("한"), "<U+D55C>");
  EXPECT_EQ(converter.FromUtf8("a\xC3\xA9"), "a<U+00E9>") << "é has no spelling in 932";
  // The answer is the marker of the first character that fails, here the one after MyApp, and an
  // empty string when the whole text passes.
  EXPECT_EQ(FirstUnspellable(L"MyApp\xD55C", 932), "<U+D55C>");
  EXPECT_EQ(FirstUnspellable(L"表\xFFFDソ", 932), "") << "U+FFFD stands for bytes kept as they are";
}

TEST(WindowText, LineEndsAreTheWindowsOwn) {
  struct Case {
    std::string utf8;
    std::wstring window;
  } cases[] = {
      {"a\nb", L"a\r\nb"},
      {"a\r\nb", L"a\r\nb"},
      {"\n\n", L"\r\n\r\n"},
      {"表\n", L"表\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    // A bare \n gains a \r, while a \r\n that is already there is not doubled.
    EXPECT_EQ(WindowTextOf(c.utf8), c.window);
  }
  // The way back joins only the pair: the \r\n becomes \n, and the lone \r at the end stays.
  EXPECT_EQ(Utf8OfWindowText(L"a\r\nb\r"), "a\nb\r");
}

}  // namespace
}  // namespace zandrel::shell::win32
