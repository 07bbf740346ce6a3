// FROM's title form (first letter upper, the rest lower) with TitleCase::kReplaced: replaced by
// TO's title form without a question, in bytes, in UTF-16 and in names; every other variant is
// asked or answered as without it.
#include <gtest/gtest.h>

#include <deque>

#include "engine/case_forms.h"
#include "engine/convert_name.h"
#include "engine/substitute_text.h"
#include "engine/substitute_utf16.h"
#include "platform/testing/scripted_dialogs.h"
#include "platform/text_encoding.h"

namespace zandrel {
namespace {

// Tests Title by itself, since the replacements below depend on the same form. In "7ZIP" the digit
// is passed over, Z stays upper and the rest is lowered, giving "7Zip". In the last row 0x61 looks
// like 'a' but belongs to the lead byte 0x83, so it must stay as it is and S is the first letter.
TEST(TitleCase, TheTitleFormOfAText) {
  const struct {
    std::string text, title;
    CodePage code_page;
  } cases[] = {
      {"sakura", "Sakura", CodePage::kUtf8},
      {"SAKURA", "Sakura", CodePage::kUtf8},
      {"saKura-EDITOR", "Sakura-editor", CodePage::kUtf8},
      {"7zip", "7Zip", CodePage::kUtf8},  // the first letter, not the first character
      {"7ZIP", "7Zip", CodePage::kUtf8},
      {"", "", CodePage::kUtf8},
      // The trail byte of ア is 'A': no letter of its own, never the first letter.
      {"\x83\x41sakura", "\x83\x41Sakura", CodePage::kShiftJis},
      {"\x83\x61SAKURA", "\x83\x61Sakura", CodePage::kShiftJis},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Title(c.text, c.code_page), c.title);
  }
}

// One text with its expected results in both modes, shared by the byte test and the UTF-16 test.
struct TitleCaseRow {
  const char* label;
  std::string from, to, text;
  // Taken in order, one for each question, so a title form replaced unasked leaves its answer to a
  // later variant. In "SaKura Sakura sakuRA" with {6, 7, 6}, SaKura takes the 6 and sakuRA the 7
  // when title forms are replaced; otherwise Sakura takes the 7 and stays.
  std::deque<int> answers;  // to the questions about the other variants
  // An empty string means that the pass must abort, as in the replace-all row, where Sakura ends
  // the pass unless its title form is replaced.
  std::string with_title, without_title;
  std::size_t questions_with, questions_without;
  CodePage code_page = CodePage::kUtf8;
};

// clang-format off
const TitleCaseRow kRows[] = {
    {"a lower-case FROM: its title form is no variant", "sakura", "momiji",
     "sakura Sakura SAKURA\n", {6}, "momiji Momiji MOMIJI\n", "momiji momiji MOMIJI\n", 0, 1},
    {"other variants are still asked", "sakura", "momiji", "SaKura Sakura sakuRA\n", {6, 7, 6},
     "momiji Momiji sakuRA\n", "momiji Sakura sakuRA\n", 2, 2},
    {"replace-all: the title form never aborts it", "sakura", "momiji", "SaKura Sakura SaKura\n",
     {1}, "momiji Momiji momiji\n", "", 1, 1},
    {"a FROM typed in its title form is exact", "Sakura", "Momiji", "Sakura sakura SaKura\n",
     {6, 6}, "Momiji momiji Momiji\n", "Momiji momiji Momiji\n", 1, 1},
    {"a FROM in camel case", "MyApp", "NewTool", "MyApp Myapp MYAPP\n", {6},
     "NewTool Newtool NEWTOOL\n", "NewTool NewTool NEWTOOL\n", 0, 1},
    {"separators stay as they are", "my-app", "new-tool", "My-app MY-APP\n", {6},
     "New-tool NEW-TOOL\n", "new-tool NEW-TOOL\n", 0, 1},
    {"Shift-JIS: a trail byte is no first letter", "\x83\x41sakura", "\x83\x41momiji",
     "\x83\x41Sakura\n", {6}, "\x83\x41Momiji\n", "\x83\x41momiji\n", 0, 1, CodePage::kShiftJis},
};
// clang-format on

TEST(TitleCase, BytesAreReplacedInTheTitleFormOnlyWhenAsked) {
  for (const TitleCaseRow& row : kRows) {
    // Both modes get the same text and answers, so a difference in the result can come only from
    // the title setting.
    for (const TitleCase title : {TitleCase::kReplaced, TitleCase::kVariant}) {
      const bool with = title == TitleCase::kReplaced;
      SCOPED_TRACE(std::string(row.label) + (with ? " (title case)" : ""));
      ScriptedDialogs dialogs(row.answers);
      PassContext context(dialogs);
      context.title = title;
      // State, step count, dialogs and output are made anew for each mode, so nothing decided in
      // one run reaches the next.
      VariantState state;
      int steps = 0;
      std::string out;
      const PassResult result = SubstituteText(Pattern(row.to, row.from, row.code_page), row.text,
                                               state, steps, context, out);
      const std::string& expected = with ? row.with_title : row.without_title;
      EXPECT_EQ(result, expected.empty() ? PassResult::kAborted : PassResult::kDone);
      if (!expected.empty()) {
        EXPECT_EQ(out, expected);
      }
      // Compared for aborted passes too: the replace-all row asks its one question before it
      // stops.
      EXPECT_EQ(dialogs.questions.size(), with ? row.questions_with : row.questions_without);
    }
  }
}

TEST(TitleCase, Utf16TextInBothOrders) {
  for (const TitleCaseRow& row : kRows) {
    // The Shift-JIS row starts with 0x83, which cannot begin a UTF-8 sequence, so DecodeUtf8 below
    // would have no text to give.
    if (row.code_page.has_lead_bytes()) continue;  // the rows' texts are UTF-8 here
    for (const ByteOrder order : {ByteOrder::kLittle, ByteOrder::kBig}) {
      SCOPED_TRACE(std::string(row.label) + (order == ByteOrder::kBig ? " (BE)" : " (LE)"));
      ScriptedDialogs dialogs(row.answers);
      PassContext context(dialogs);
      context.title = TitleCase::kReplaced;
      const StatusOr<Utf16Pattern> pattern =
          MakeUtf16Pattern(row.to, row.from, CodePage::kUtf8, order);
      // The pattern is dereferenced below, so a failure has to end the test here.
      ASSERT_TRUE(pattern.ok());
      const bool swapped = IsSwapped(order);
      VariantState state;
      int steps = 0;
      std::u16string out;
      // The text goes in as units stored in `order`, and the same StoredUnits call brings the
      // output back, since swapping bytes twice restores them.
      const PassResult result = SubstituteUtf16(
          *pattern, StoredUnits(*DecodeUtf8(row.text), swapped), state, steps, context, out);
      // Title forms are replaced in each run here, so a row with a UTF-8 text needs a `with_title`
      // that is not empty.
      ASSERT_EQ(result, PassResult::kDone);
      EXPECT_EQ(EncodeUtf8(StoredUnits(out, swapped)), row.with_title);
      EXPECT_EQ(dialogs.questions.size(), row.questions_with);
    }
  }
}

// A name is converted without questions and may hold one variant spelling besides the exact one.
// In "SaKura Sakura" both words are variants when title forms are not replaced, so the name is
// refused with -1; when they are, SaKura is the sole variant and the name passes.
TEST(TitleCase, NamesTakeTheTitleFormBesideTheirFirstVariant) {
  const struct {
    const char* label;
    std::string name;
    FormsRule forms;
    std::string with_title, without_title;  // "" for a name refused (a second variant)
  } cases[] = {
      {"the title form alone", "sakura_Sakura.txt", FormsRule::kAsTyped,
       "momiji-edit_Momiji-edit.txt", "momiji-edit_momiji-edit.txt"},
      {"a variant and the title form", "SaKura Sakura", FormsRule::kAsTyped,
       "momiji-edit Momiji-edit", ""},
      {"the forms' title forms", "Sakura-editor Sakura_editor.h", FormsRule::kSeparatorForms,
       "Momiji-edit Momiji_edit.h", "momiji-edit momiji_edit.h"},
  };
  for (const auto& c : cases) {
    for (const TitleCase title : {TitleCase::kReplaced, TitleCase::kVariant}) {
      const bool with = title == TitleCase::kReplaced;
      SCOPED_TRACE(std::string(c.label) + (with ? " (title case)" : ""));
      ScriptedDialogs dialogs(std::deque<int>{});
      // The separator forms need a FROM that has a separator: "sakura-editor" then also matches
      // "Sakura_editor", and TO takes over the underscore as "Momiji_edit".
      const std::string from = c.forms == FormsRule::kAsTyped ? "sakura" : "sakura-editor";
      std::string result;
      const int r = ConvertName(dialogs, c.name, "momiji-edit", from, result, CodePage::kUtf8,
                                {c.forms, nullptr}, title);
      const std::string& expected = with ? c.with_title : c.without_title;
      EXPECT_EQ(r, expected.empty() ? -1 : 0);
      if (!expected.empty()) {
        EXPECT_EQ(result, expected);
      }
      // Holds for refused names as well: a second variant leads to -1, not to a question.
      EXPECT_TRUE(dialogs.questions.empty());
    }
  }
}

}  // namespace
}  // namespace zandrel
