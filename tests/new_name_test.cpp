/*
 * Checks name refusal, separator search, case folding and folder cutting by calling one function
 * at a time on literal texts. Where rules matter, UTF-8 with '/' is set against Shift-JIS with
 * '\', since a Shift-JIS trail byte can equal a backslash or a letter and only reading whole
 * characters gives the right answer. The tests share no state.
 */
#include "drop/new_name.h"

#include <gtest/gtest.h>

namespace zandrel {
namespace {

TEST(NewName, NamesThatNameNothingAreRefused) {
  for (const char* name : {"", ".", ".."}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(NewNameRefusal(name).empty());
  }
  // Dots are refused only as the whole name "." or "..": three dots, a leading dot and a trailing
  // dot pass.
  for (const char* name : {"...", ".git", "a.", "Bar"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(NewNameRefusal(name).empty());
  }
}

TEST(NewName, SeparatorsAreFoundCharacterByCharacter) {
  const PathRules posix{'/', CodePage::kUtf8};
  const PathRules windows{'\\', CodePage::kShiftJis, 255, true};
  const struct {
    const char* text;
    const PathRules& rules;
    bool holds;
  } cases[] = {
      {"a/b", posix, true},
      {"a\\b", posix, false},  // a name like any other on POSIX
      {"a\\b", windows, true},
      {"a/b", windows, true},
      {"\x83\x5C", windows, false},      // ソ: its trail byte is no separator
      {"\x83\x5C\\", windows, true},
      {"\x83\x5C/", windows, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HoldsSeparator(c.text, c.rules), c.holds);
  }
}

TEST(NewName, FoldingChangesOnlySingleByteLetters) {
  const PathRules exact{'/', CodePage::kUtf8};
  const PathRules folding{'\\', CodePage::kShiftJis, 255, true};
  EXPECT_EQ(FoldedName("Foo.H", exact), "Foo.H");
  EXPECT_EQ(FoldedName("Foo.H", folding), "foo.h");
  // ア (83 41) keeps its trail byte 'A'; the letters around it fold.
  EXPECT_EQ(FoldedName("X\x83\x41Y", folding), "x\x83\x41y");
  // Folding byte by byte would turn 0x41 into 0x61 and make these two different characters equal.
  EXPECT_NE(FoldedName("\x83\x41", folding), FoldedName("\x83\x61", folding));
}

TEST(NewName, TheFolderOfAPathKeepsARootWhole) {
  const PathRules posix{'/', CodePage::kUtf8};
  const PathRules windows{'\\', CodePage::kShiftJis, 255, true};
  EXPECT_EQ(FolderOf("/a/b", posix), "/a");
  // The slash stays here, since cutting it would give the empty text that a bare name gives.
  EXPECT_EQ(FolderOf("/a", posix), "/");
  EXPECT_EQ(FolderOf("a", posix), "");
  EXPECT_EQ(FolderOf("C:\\a\\b", windows), "C:\\a");
  EXPECT_EQ(FolderOf("C:\\a", windows), "C:\\");
  EXPECT_EQ(FolderOf("C:\\\x83\x5C\\b", windows), "C:\\\x83\x5C");  // ソ ends in 5C
}

}  // namespace
}  // namespace zandrel
