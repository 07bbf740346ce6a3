// The byte pass on a code page with lead bytes: case forms, case classes and matches keep to
// whole characters; on UTF-8 every byte stays a position of its own.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "engine/case_forms.h"
#include "engine/convert_name.h"
#include "engine/find_bytes.h"
#include "engine/substitute_text.h"
#include "platform/code_page.h"
#include "platform/testing/scripted_dialogs.h"

namespace zandrel {
namespace {

// Shift-JIS bytes of the characters used below.
#define YORUGATA_APURI "\x96\xE9\x8C\x5E\x83\x41\x83\x76\x83\x8A"  // 夜型アプリ
// Kept as separate literals: in KANA_A "b" the escape ends with its own literal, whereas written
// in one piece \x41b would be read as a single, longer escape.
#define KANA_A "\x83\x41"                                          // ア, its second byte 'A'
#define KANA_U "\x83\x45"                                          // ウ, its second byte 'E'
#define KANA_DI "\x83\x61"                                         // ヂ, its second byte 'a'
#define EQUALS "\x81\x81"                                          // ＝, both bytes lead bytes

// A byte starts a character when the run of lead bytes right before it, counted back no further
// than `floor`, has even length. For 81 81 81 45 at 3 the run is three, so 'E' is a second byte;
// with the floor at 1 only two are counted and 'E' starts a character. Looking at just one byte
// before would fail on EQUALS, where both bytes are in the lead range.
TEST(CodePage, StartsCharacterCountsTheLeadBytesBefore) {
  const struct {
    const char* label;
    std::string text;
    std::size_t at, floor;
    bool starts;
  } cases[] = {
      {"the first byte", "Edit", 0, 0, true},
      {"after ASCII", "xEdit", 1, 0, true},
      {"a second byte", KANA_U "dit", 1, 0, false},
      {"after a whole character", KANA_U "Edit", 2, 0, true},
      {"after two characters of lead bytes", EQUALS EQUALS "E", 4, 0, true},
      {"inside a run of lead bytes",
       EQUALS "\x81"
              "E",
       3, 0, false},
      {"the count stops at the floor", "\x81" EQUALS "E", 3, 1, true},
      {"a half-width kana is one byte",
       "\xB1"
       "E",
       1, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(StartsCharacter(c.text, c.at, CodePage::kShiftJis, c.floor), c.starts);
    EXPECT_TRUE(StartsCharacter(c.text, c.at, CodePage::kUtf8, c.floor)) << "UTF-8: every byte";
  }
}

TEST(CodePage, LastCharacterAndSeparators) {
  // 表 is 95 5C: its second byte is a backslash.
  EXPECT_EQ(FindLastChar("a\\\x95\x5C", '\\', CodePage::kShiftJis), 1u);
  // The same bytes as UTF-8 give 3, the second byte of 表. On Shift-JIS that byte is skipped and
  // the real separator at 1 is found.
  EXPECT_EQ(FindLastChar("a\\\x95\x5C", '\\', CodePage::kUtf8), 3u);
  EXPECT_EQ(FindLastChar("\x95\x5C\\b", '\\', CodePage::kShiftJis), 2u);
  // A folder name ending in 表 must not pass for a path that already ends with a separator.
  EXPECT_FALSE(EndsWithChar("D:\\\x95\x5C", '\\', CodePage::kShiftJis));
  EXPECT_TRUE(EndsWithChar("D:\\\x95\x5C\\", '\\', CodePage::kShiftJis));
  EXPECT_TRUE(EndsWithChar("D:\\\x95\x5C", '\\', CodePage::kUtf8));
  EXPECT_FALSE(EndsWithChar("", '\\', CodePage::kShiftJis));
}

TEST(CaseForms, OnlyLettersOfTheirOwnChange) {
  const struct {
    const char* label;
    std::string text, upper, lower;
    CaseClass case_class;
  } cases[] = {
      {"Japanese only", YORUGATA_APURI, YORUGATA_APURI, YORUGATA_APURI, CaseClass::kNoLetter},
      {"a second byte 'a' stays", KANA_DI "b", KANA_DI "B", KANA_DI "b", CaseClass::kLower},
      {"a second byte 'A' stays", KANA_A "B", KANA_A "B", KANA_A "b", CaseClass::kUpper},
      {"letters around", "x" KANA_A "Y", "X" KANA_A "Y", "x" KANA_A "y", CaseClass::kMixed},
      {"a lead byte at the end", "a\x83", "A\x83", "a\x83", CaseClass::kLower},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Upper(c.text, CodePage::kShiftJis), c.upper);
    EXPECT_EQ(Lower(c.text, CodePage::kShiftJis), c.lower);
    EXPECT_EQ(ClassifyCase(c.text, CodePage::kShiftJis), c.case_class);
    // HasLetter has to agree with ClassifyCase: false exactly for kNoLetter, so a second byte such
    // as 'A' in ア does not count.
    EXPECT_EQ(HasLetter(c.text, CodePage::kShiftJis), c.case_class != CaseClass::kNoLetter);
  }
  // On UTF-8 the same bytes are ASCII letters everywhere.
  EXPECT_EQ(Lower(KANA_A, CodePage::kUtf8), "\x83\x61");
  // Read as UTF-8, the 'A' in ア is an upper-case letter next to a lower-case 'b', hence mixed; on
  // Shift-JIS only the 'b' counts.
  EXPECT_EQ(ClassifyCase(KANA_A "b", CodePage::kUtf8), CaseClass::kMixed);
}

// Expected positions are byte offsets. The UTF-8 column shows the false hits that the lead-byte
// check prevents: 83 61 (ヂ) equals 83 41 (ア) once case is ignored, so the any-case search hits at
// 0 there but at 2 on Shift-JIS.
TEST(FindBytes, MatchesStartOnlyWhereACharacterStarts) {
  // 20 + 2 + 20 = 42 bytes. In the long case the first copy starts at 41, right behind a lone 83
  // that takes its first 'x' as second byte. The valid copy comes after those 42 bytes and a
  // space, at 84.
  const std::string long_from = std::string(20, 'x') + KANA_A + std::string(20, 'y');
  const struct {
    const char* label;
    std::string text, needle;
    std::size_t exact, any_case;  // on code page 932
    std::size_t utf8_any_case;    // the same bytes as UTF-8
  } cases[] = {
      {"inside ウ", KANA_U "dit", "Edit", std::string::npos, std::string::npos, 1},
      {"after ウ", KANA_U "dit " KANA_U "Edit", "Edit", 8, 8, 1},
      {"second byte against a letter",
       "\x83"
       "a" KANA_A,
       KANA_A, 2, 2, 0},
      {"after a run of lead bytes", EQUALS EQUALS "Edit", "EDIT", std::string::npos, 4, 4},
      {"inside a run of lead bytes",
       "\x81" EQUALS "Edit"
       "\x83"
       "Edit",
       "EDIT", std::string::npos, std::string::npos, 3},
      {"a long needle behind a second byte",
       std::string(40, ' ') + "\x83" + long_from + " " + long_from, long_from, 41 + 42 + 1,
       41 + 42 + 1, 41},
      {"a long needle in upper case", std::string(300, '.') + Upper(long_from), long_from,
       std::string::npos, 300, 300},
  };
  constexpr std::size_t npos = std::string::npos;
  // npos has to stay npos: adding 32 to it would wrap around to 31 and turn "not found" into a
  // position.
  auto moved = [](std::size_t at, std::size_t pad) { return at == npos ? npos : at + pad; };
  for (const auto& c : cases) {
    // Behind 32 spaces as well, so that short needles go through the vector filter too.
    for (const std::size_t pad : {std::size_t{0}, std::size_t{32}}) {
      SCOPED_TRACE(std::string(c.label) + ", behind " + std::to_string(pad) + " spaces");
      const std::string text = std::string(pad, ' ') + c.text;
      // FindAnyCase takes its needle already in upper case, made on the same code page as the
      // search; otherwise the 'a' in ヂ would be changed and the needle become another character.
      const std::string upper = Upper(c.needle, CodePage::kShiftJis);
      EXPECT_EQ(FindBytes(text, c.needle, 0, CodePage::kShiftJis), moved(c.exact, pad));
      EXPECT_EQ(FindAnyCase(text, upper, 0, CodePage::kShiftJis), moved(c.any_case, pad));
      EXPECT_EQ(FindAnyCase(text, Upper(c.needle), 0), moved(c.utf8_any_case, pad));
      // From every position that starts a character up to the hit, the same hit.
      for (std::size_t pos = 1; c.any_case != npos && pos <= c.any_case + pad; ++pos) {
        // Searches are begun only at character starts. In KANA_U "dit " position 1 is the second
        // byte of ウ, which looks like the 'E' of "Edit".
        if (!StartsCharacter(text, pos, CodePage::kShiftJis)) continue;
        EXPECT_EQ(FindAnyCase(text, upper, pos, CodePage::kShiftJis), c.any_case + pad) << pos;
      }
    }
  }
}

// The case class of the occurrence picks the form of TO: "edit" gives "save", and アb and アB give
// "xy" and "XY" because only the letter after ア is classed. A TO without letters, such as 夜型アプリ,
// comes out the same for all classes.
TEST(CodePagePass, NamesAndLinesKeepTheirCharacters) {
  const struct {
    const char* label;
    std::string text, to, from;
    std::string expected;
  } cases[] = {
      {"lower-case occurrence, Japanese TO", "myapp.cpp MyApp.cpp", YORUGATA_APURI, "MyApp",
       YORUGATA_APURI ".cpp " YORUGATA_APURI ".cpp"},
      {"upper-case occurrence, Japanese TO", "MYAPP.h", YORUGATA_APURI, "MyApp",
       YORUGATA_APURI ".h"},
      {"no match inside ウ", KANA_U "dit.cpp", "Save", "Edit", KANA_U "dit.cpp"},
      {"a match after ウ", KANA_U "edit.cpp", "Save", "Edit", KANA_U "save.cpp"},
      {"the class looks past ア's second byte", KANA_A "b " KANA_A "B", "Xy", KANA_A "b", "xy XY"},
      {"a FROM of one double-byte character", "x" KANA_A "y" KANA_DI, "Z", KANA_A, "xZy" KANA_DI},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedDialogs dialogs;
    std::string result;
    // Must stop the case on failure, since `result` is compared only for a conversion that
    // returned 0.
    ASSERT_EQ(ConvertName(dialogs, c.text, c.to, c.from, result, CodePage::kShiftJis), 0);
    EXPECT_EQ(result, c.expected);
    EXPECT_TRUE(dialogs.questions.empty());
  }
}

TEST(CodePagePass, AnExactOccurrenceIsNoVariant) {
  // With ア's 'A' taken for a letter, "アb" would be a mixed-case variant and be asked about.
  Pattern pattern("Xy", KANA_A "b", CodePage::kShiftJis);
  // No answers are scripted, because neither occurrence may lead to a question.
  ScriptedDialogs dialogs(std::deque<int>{});
  VariantState state;
  int steps = 0;
  std::string out;
  EXPECT_EQ(SubstituteText(pattern, "[" KANA_A "b][" KANA_A "B]\n", state, steps,
                           PassContext(dialogs), out),
            PassResult::kDone);
  // Even the exact occurrence follows its case class: アb is lower case, so it becomes "xy" and not
  // TO as written.
  EXPECT_EQ(out, "[xy][XY]\n");
  // `steps` started at 0 and went up once for each of the two replacements.
  EXPECT_EQ(steps, 2);
  EXPECT_TRUE(dialogs.questions.empty());
}

}  // namespace
}  // namespace zandrel
