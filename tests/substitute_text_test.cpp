/*
 * Runs the substitution pass over texts in memory, with scripted answers in place of a user, and
 * checks the text produced, the step count, the questions and the notices. A VariantState carries
 * a replace-all choice from one call to the next, and each call appends to the caller's output, so
 * a test that needs an untouched pass starts with a new state and an empty output. The table test
 * goes through RunCase; the others call SubstituteText directly. The last two tests check
 * FormatText, which fills the marks of a message with values.
 */
#include "engine/substitute_text.h"

#include <gtest/gtest.h>

#include <deque>
#include <string_view>
#include <vector>

#include "engine/case_forms.h"
#include "engine/format_text.h"
#include "platform/system_text.h"
#include "platform/testing/scripted_dialogs.h"

namespace zandrel {
namespace {

// One row of the table: a pass over `text` and what it must leave behind. `result` comes last and
// has a default, so rows of finished passes can leave it out.
struct PassCase {
  const char* label;
  std::string from, to, text;
  // Given to the questions in turn: 1 converts this variant from here on, 2 cancels, 6 converts
  // one occurrence, 7 keeps the text up to the next exact occurrence, and -1 stands for a question
  // that failed.
  std::deque<int> answers;
  std::string expected;
  // Counts conversions and also failed questions that are asked again: {-1, -1, 6} gives 2 + 1 =
  // 3, while a third failure cancels with the count at 2. An answer 7 counts one, together with
  // the exact occurrence it leads to.
  int steps;
  std::size_t questions;
  PassResult result = PassResult::kDone;
};

// Runs one pass with a fresh state, as a new file does.
struct PassRun {
  std::string out;
  int steps = 0;
  PassResult result;
  ScriptedDialogs dialogs;
};

void RunCase(const PassCase& c, PassRun& run) {
  run.dialogs = ScriptedDialogs(c.answers);
  // Pattern takes the new name first, the reverse of the order in PassCase. Both are strings, so a
  // swap would still compile.
  Pattern pattern(c.to, c.from);
  VariantState state;
  run.result = SubstituteText(pattern, c.text, state, run.steps, PassContext{run.dialogs}, run.out);
}

// Occurrences in lower case, in upper case or spelled as `from` are converted without a question
// and take the matching form of `to`. Another mix of cases, such as Myapp for MyApp, is a variant
// and asks.
TEST(SubstituteText, CaseFormsAndAnswers) {
  const std::string kata_a = "\x83\x41";  // ア, whose trail byte is the letter A
  // clang-format off
  const PassCase cases[] = {
      {"each case form, a variant converted", "MyApp", "NewTool", "myapp MYAPP MyApp Myapp\n", {6},
       "newtool NEWTOOL NewTool NewTool\n", 4, 1},
      {"answer 7 keeps text up to the next exact occurrence", "MyApp", "NewTool",
       "Myapp x myapp MyApp", {7}, "Myapp x myapp NewTool", 1, 1},
      {"answer 7 without an exact occurrence after it", "MyApp", "NewTool", "Myapp x myapp", {7},
       "Myapp x myapp", 1, 1},
      {"answer 6 asks again at the next variant", "MyApp", "NewTool", "Myapp Myapp", {6, 6},
       "NewTool NewTool", 2, 2},
      {"replace-all takes the same variant without asking", "MyApp", "NewTool", "Myapp Myapp myapp",
       {1}, "NewTool NewTool newtool", 3, 1},
      {"occurrences never overlap", "aa", "b", "aaaaa", {}, "bba", 2, 0},
      {"a to holding from is not replaced again", "app", "myapp", "app APP", {}, "myapp MYAPP", 2, 0},
      {"a from without letters never asks", "\x93\xfa", "Day", "\x93\xfa-\x93\xfa", {}, "Day-Day", 2, 0},
      {"lower-casing to changes trail bytes", "MyApp", "\x83\x41\x83\x76", "myapp", {},
       "\x83\x61\x83\x76", 1, 0},
      {"a trail byte matches regardless of case", kata_a, "X", "\x83\x61", {}, "x", 1, 0},
      {"NUL is an ordinary byte", "MyApp", "NewTool", std::string("a\0MyApp\0b", 9), {},
       std::string("a\0NewTool\0b", 11), 1, 0},
      {"no occurrence comes back unchanged", "MyApp", "NewTool", "nothing here\r\n", {},
       "nothing here\r\n", 0, 0},
      {"an empty text", "MyApp", "NewTool", "", {}, "", 0, 0},
      {"a question that fails twice, then answered", "MyApp", "NewTool", "Myapp", {-1, -1, 6},
       "NewTool", 3, 3},
      {"a question that fails three times cancels", "MyApp", "NewTool", "Myapp", {-1, -1, -1}, "",
       2, 3, PassResult::kCancelled},
      {"answer 2 cancels", "MyApp", "NewTool", "x Myapp", {2}, "", 0, 1, PassResult::kCancelled},
  };
  // clang-format on
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.label);
    PassRun run;
    RunCase(c, run);
    EXPECT_EQ(run.result, c.result);
    // Rows for cancelled passes leave `expected` empty, and their output is not compared.
    if (c.result == PassResult::kDone) {
      EXPECT_EQ(run.out, c.expected);
    }
    EXPECT_EQ(run.steps, c.steps);
    EXPECT_EQ(run.dialogs.questions.size(), c.questions);
    EXPECT_EQ(run.dialogs.unscripted, 0);
    EXPECT_TRUE(run.dialogs.notices.empty());
  }
}

TEST(SubstituteText, QuestionNamesTheVariant) {
  ScriptedDialogs dialogs({6});
  Pattern pattern("NewTool", "MyApp");
  VariantState state;
  int steps = 0;
  std::string out;
  SubstituteText(pattern, "Myapp", state, steps, PassContext{dialogs}, out);
  // An ASSERT, since the next check indexes the first question.
  ASSERT_EQ(dialogs.questions.size(), 1u);
  // The program's texts are in the system code page (Shift-JIS on a Japanese Windows).
  EXPECT_EQ(dialogs.questions[0], SystemText("入力値以外の'Myapp'も変換しますか？"));

  ScriptedDialogs folder_dialogs({6});
  VariantState fresh;
  // For a folder's file the question opens with a line naming the path; the question proper stays
  // the same.
  SubstituteText(pattern, "Myapp", fresh, steps,
                 PassContext{folder_dialogs, Question::kFolderFile, "/w/src/a.cpp"}, out);
  ASSERT_EQ(folder_dialogs.questions.size(), 1u);
  EXPECT_EQ(folder_dialogs.questions[0],
            std::string(SystemText("変換元ファイル")) + "/w/src/a.cpp" +
                std::string(SystemText("にて\r\n入力値以外の'Myapp'も変換しますか？")));
}

TEST(SubstituteText, ReplaceAllCarriesAcrossLinesAndAbortsOnAnotherVariant) {
  ScriptedDialogs dialogs({1});
  Pattern pattern("NewTool", "MyApp");
  VariantState state;
  int steps = 0;
  std::string out;
  ASSERT_EQ(SubstituteText(pattern, "Myapp\n", state, steps, PassContext{dialogs}, out),
            PassResult::kDone);
  // The choice made for Myapp lives in `state`, so this line is converted with the question count
  // still at 1.
  ASSERT_EQ(SubstituteText(pattern, "x Myapp\n", state, steps, PassContext{dialogs}, out),
            PassResult::kDone);
  EXPECT_EQ(out, "NewTool\nx NewTool\n");
  EXPECT_EQ(dialogs.questions.size(), 1u);
  // MyApp is the exact spelling and is no obstacle; myAPP is neither a case form nor the variant
  // chosen, so the pass gives a notice naming it and ends as aborted.
  EXPECT_EQ(SubstituteText(pattern, "MyApp myAPP\n", state, steps, PassContext{dialogs}, out),
            PassResult::kAborted);
  ASSERT_EQ(dialogs.notices.size(), 1u);
  EXPECT_EQ(
      dialogs.notices[0],
      std::string(SystemText("さらに異なる文字列")) + "myAPP" +
          std::string(SystemText("を検出しました。\r\n..が現在対応できませんので中断します")));
}

TEST(SubstituteText, LongLinesAndLongNamesAreWhole) {
  // An occurrence at bytes 510 to 514 of a 600-byte line, and a from longer than 511 bytes.
  std::string line(509, 'x');
  line += "MyApp";
  // The line holds 509 + 5 = 514 bytes so far; 600 - 514 - 1 = 85 more leave one byte for the
  // newline.
  line.append(600 - line.size() - 1, 'y');
  line += '\n';
  const std::string long_from(700, 'Q');
  const std::string text = line + "<" + long_from + ">";
  ScriptedDialogs dialogs;
  Pattern pattern("NewTool", "MyApp");
  VariantState state;
  int steps = 0;
  std::string out;
  ASSERT_EQ(SubstituteText(pattern, text, state, steps, PassContext{dialogs}, out),
            PassResult::kDone);
  EXPECT_EQ(out.substr(509, 7), "NewTool");
  EXPECT_EQ(steps, 1);

  Pattern long_pattern(std::string(1000, 'r'), long_from);
  // The pass appends, so the first pass's text has to go before the second.
  out.clear();
  ASSERT_EQ(SubstituteText(long_pattern, text, state, steps, PassContext{dialogs}, out),
            PassResult::kDone);
  // A `from` wholly in capitals equals its own upper-case form, and that form wins: the lower-case
  // r's come out as R's.
  EXPECT_EQ(out, line + "<" + std::string(1000, 'R') + ">");
}

TEST(SubstituteText, NamesOfSeveralMegabytes) {
  const std::string from = "Foo" + std::string(4 << 20, 'x');
  const std::string to = "Bar" + std::string(3 << 20, 'y');
  const std::string text = "<" + Upper(from) + "|" + from + ">";
  ScriptedDialogs dialogs;
  Pattern pattern(to, from);
  VariantState state;
  int steps = 0;
  std::string out;
  ASSERT_EQ(SubstituteText(pattern, text, state, steps, PassContext(dialogs), out),
            PassResult::kDone);
  EXPECT_EQ(steps, 2);
  // Compared inside EXPECT_TRUE, as EXPECT_EQ would print megabytes of text on a failure.
  EXPECT_TRUE(out == "<" + Upper(to) + "|" + to + ">");
}

TEST(SubstituteText, LongLineOfVariants) {
  // Every variant looks for the next exact occurrence; one pass over the line must do for all.
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "fOO ";
  text += "Foo";
  ScriptedDialogs dialogs({1});
  Pattern pattern("Bar", "Foo");
  VariantState state;
  int steps = 0;
  std::string out;
  ASSERT_EQ(SubstituteText(pattern, text, state, steps, PassContext(dialogs), out),
            PassResult::kDone);
  // The 200,000 variants under one replace-all answer, plus the exact Foo at the end.
  EXPECT_EQ(steps, 200001);
  // Foo and Bar are equally long, so the size must not change.
  EXPECT_EQ(out.size(), text.size());
  EXPECT_EQ(out.find("fOO"), std::string::npos);

  ScriptedDialogs skip({7});
  VariantState fresh;
  out.clear();
  ASSERT_EQ(SubstituteText(pattern, text, fresh, steps, PassContext(skip), out), PassResult::kDone);
  // One answer 7 carries the pass over all the variants to the final Foo, so just the last 3 bytes
  // differ.
  EXPECT_EQ(out, text.substr(0, text.size() - 3) + "Bar");
}

// Both %d and %s take the next value as text. A percent sign followed by anything else, as in
// "100% " or "%x", stays as written even with a value at hand.
TEST(FormatText, MarksTakeTheValuesInOrder) {
  const struct {
    std::string_view pattern;
    std::vector<std::string_view> values;
    std::string expected;
  } cases[] = {
      {"%d 個", {"12"}, "12 個"},
      {"%s を書き込めません: %s", {"/p/a", "理由"}, "/p/a を書き込めません: 理由"},
      {"%d of %d", {"3"}, "3 of %d"},  // a mark beyond the values stays
      {"100% %x %", {"v"}, "100% %x %"},
      {"%s", {"%d"}, "%d"},  // a value is never filled in again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::string text;
    // The values go in as a braced list, whose length is fixed when compiled, so each count needs
    // its own call. A row must hold one or two values: the default branch reads values[1] and
    // would ignore a third.
    switch (c.values.size()) {
      case 1:
        text = FormatText(c.pattern, {c.values[0]});
        break;
      default:
        text = FormatText(c.pattern, {c.values[0], c.values[1]});
    }
    EXPECT_EQ(text, c.expected);
  }
}

TEST(FormatText, InsertedTextIsNotScanned) {
  // The marks inside the first value take nothing: b goes to the pattern's second %s and 7 to its
  // %d.
  EXPECT_EQ(FormatText("%s->%s %d個", {"a%d%s", "b", "7"}), "a%d%s->b 7個");
  EXPECT_EQ(FormatText("%s only", {}), "%s only");
}

}  // namespace
}  // namespace zandrel
