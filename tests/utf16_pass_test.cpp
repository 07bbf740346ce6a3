/*
 * Tests the UTF-16 substitution in memory, without files. A pattern is built from TO and FROM in a
 * code page and a byte order, then SubstituteUtf16 searches units kept in their stored order and
 * appends the result to an output string. A VariantState carries the user's answer and the
 * accepted variant from one call to the next, and scripted dialogs record what was asked and
 * shown. Other tests cover Shift-JIS names, names that cannot be decoded, and the line that goes
 * with a question.
 */
#include <gtest/gtest.h>

#include <deque>

#include "engine/substitute_utf16.h"
#include "platform/testing/scripted_dialogs.h"
#include "tests/support/program_text.h"
#include "tests/utf16_support/utf16_text.h"

namespace zandrel {
namespace {

using testing::ProgramText;
using testing::Units;
using testing::Utf8;

// One of the two is the machine's own order, so a loop over both also tries swapped units,
// whatever the host.
constexpr ByteOrder kOrders[] = {ByteOrder::kLittle, ByteOrder::kBig};

struct Utf16PassCase {
  const char* label;
  std::string from, to;  // UTF-8, the code page of these cases
  std::u16string text;
  std::deque<int> answers;
  // Compared only when the pass is done; in a row that stops, u"" says nothing about the output.
  std::u16string expected;
  // Not purely a count of replacements: the row whose question fails three times expects 2, though
  // its only occurrence is never converted.
  int steps;
  std::vector<std::string> questions;
  PassResult result = PassResult::kDone;
};

struct PassRun {
  std::u16string out;
  int steps = 0;
  PassResult result = PassResult::kDone;
  ScriptedDialogs dialogs;
};

// One pass with a fresh state over `c.text` stored in `order`; the output is read back in the
// machine's order.
PassRun RunCase(const Utf16PassCase& c, ByteOrder order) {
  PassRun run;
  run.dialogs = ScriptedDialogs(c.answers);
  const StatusOr<Utf16Pattern> pattern = MakeUtf16Pattern(c.to, c.from, CodePage::kUtf8, order);
  EXPECT_TRUE(pattern.ok()) << pattern.status().reason();
  // The pass gets units as a file would store them. Swapping twice restores a unit, so the same
  // StoredUnits call prepares the input and makes the output readable again.
  const bool swapped = IsSwapped(order);
  VariantState state;
  std::u16string stored_out;
  run.result = SubstituteUtf16(*pattern, StoredUnits(c.text, swapped), state, run.steps,
                               PassContext{run.dialogs}, stored_out);
  run.out = StoredUnits(stored_out, swapped);
  return run;
}

// Builds the question of a single-file run. `variant` is joined as it is, because the dialogs get
// it in the bytes of the code page, Shift-JIS included.
std::string Asked(std::string_view variant) {
  return ProgramText("入力値以外の'") + std::string(variant) + ProgramText("'も変換しますか？");
}

// The spelling found decides the form of TO: myapp gives newtool, MYAPP gives NEWTOOL, and an
// accepted variant such as Myapp gives TO as spelled. After answer 7 even myapp is left alone
// until an exact MyApp comes, so "Myapp x myapp MyApp" counts one step. The search goes on behind
// each replaced occurrence: "aaaaa" with FROM "aa" becomes "bba" in two steps. The texts with NULs
// pass their lengths, 8 and 10, since a bare literal would end at the first NUL.
TEST(SubstituteUtf16, CaseFormsAndAnswersInBothByteOrders) {
  const std::u16string lone_high(1, char16_t{0xD800}), lone_low(1, char16_t{0xDC00});
  // clang-format off
  const Utf16PassCase cases[] = {
      {"each case form, a variant converted", "MyApp", "NewTool",
       u"myapp MYAPP MyApp Myapp\r\n", {6}, u"newtool NEWTOOL NewTool NewTool\r\n", 4,
       {Asked("Myapp")}},
      {"answer 7 keeps text up to the next exact occurrence", "MyApp", "NewTool",
       u"Myapp x myapp MyApp", {7}, u"Myapp x myapp NewTool", 1, {Asked("Myapp")}},
      {"answer 7 without an exact occurrence after it", "MyApp", "NewTool", u"Myapp x myapp", {7},
       u"Myapp x myapp", 1, {Asked("Myapp")}},
      {"replace-all takes the same variant without asking", "MyApp", "NewTool",
       u"Myapp Myapp myapp", {1}, u"NewTool NewTool newtool", 3, {Asked("Myapp")}},
      {"a second variant under replace-all aborts", "MyApp", "NewTool", u"Myapp myAPP", {1},
       u"", 1, {Asked("Myapp")}, PassResult::kAborted},
      {"answer 2 cancels", "MyApp", "NewTool", u"x Myapp", {2}, u"", 0, {Asked("Myapp")},
       PassResult::kCancelled},
      {"a question that fails three times cancels", "MyApp", "NewTool", u"Myapp", {-1, -1, -1},
       u"", 2, {Asked("Myapp"), Asked("Myapp"), Asked("Myapp")}, PassResult::kCancelled},
      {"occurrences never overlap", "aa", "b", u"aaaaa", {}, u"bba", 2, {}},
      {"unpaired surrogates around an occurrence stay", "MyApp", "NewTool",
       lone_high + u"MyApp" + lone_low + lone_low, {}, lone_high + u"NewTool" + lone_low + lone_low,
       1, {}},
      {"a pair after a high surrogate is whole", "😀", "x", lone_high + u"😀😀", {},
       lone_high + u"xx", 2, {}},
      {"Japanese from and to, no question", "アプリ", "ツール", u"アプリ・あぷり・アプリ\n", {},
       u"ツール・あぷり・ツール\n", 2, {}},
      {"lower-casing to changes ASCII letters only", "MyApp", "ＡアプリB", u"myapp MYAPP", {},
       u"Ａアプリb ＡアプリB", 2, {}},
      {"a Japanese variant is named by its bytes", "アMyApp", "X", u"アmyAPP", {6}, u"X", 1,
       {Asked("アmyAPP")}},
      {"a letter-like unit is no letter", "MyApp", "NewTool", u"Ｍｙａｐｐ Mｙapp", {},
       u"Ｍｙａｐｐ Mｙapp", 0, {}},
      {"NUL is an ordinary unit", "MyApp", "NewTool", std::u16string(u"a\0MyApp\0", 8), {},
       std::u16string(u"a\0NewTool\0", 10), 1, {}},
      {"an empty text", "MyApp", "NewTool", u"", {}, u"", 0, {}},
  };
  // clang-format on
  for (const Utf16PassCase& c : cases) {
    for (ByteOrder order : kOrders) {
      SCOPED_TRACE(std::string(c.label) + (order == ByteOrder::kBig ? " (BE)" : " (LE)"));
      const PassRun run = RunCase(c, order);
      EXPECT_EQ(run.result, c.result);
      if (c.result == PassResult::kDone) {
        EXPECT_TRUE(run.out == c.expected) << ::testing::PrintToString(run.out);
      }
      EXPECT_EQ(run.steps, c.steps);
      EXPECT_EQ(run.dialogs.questions, c.questions);
      EXPECT_EQ(run.dialogs.unscripted, 0);
      if (c.result == PassResult::kAborted) {
        // The notice names the second variant, not the accepted one. The text is fixed to myAPP,
        // so another aborting row would have to end on the same variant.
        EXPECT_EQ(run.dialogs.notices,
                  std::vector<std::string>{ProgramText("さらに異なる文字列") + "myAPP" +
                                           ProgramText("を検出しました。\r\n..が現在"
                                                       "対応できませんので中断します")});
      } else {
        EXPECT_TRUE(run.dialogs.notices.empty());
      }
    }
  }
}

TEST(SubstituteUtf16, FolderQuestionAndStateAcrossLines) {
  for (ByteOrder order : kOrders) {
    SCOPED_TRACE(order == ByteOrder::kBig ? "BE" : "LE");
    const bool swapped = IsSwapped(order);
    const Utf16Pattern pattern = *MakeUtf16Pattern("NewTool", "MyApp", CodePage::kUtf8, order);
    ScriptedDialogs dialogs({1});
    const PassContext context(dialogs, Question::kFolderFile, "/w/res/app.rc");
    VariantState state;
    int steps = 0;
    std::u16string out;
    ASSERT_EQ(
        SubstituteUtf16(pattern, StoredUnits(u"Myapp\n", swapped), state, steps, context, out),
        PassResult::kDone);
    // The same state, count and output go in again. The remembered Myapp settles this line without
    // a second question, `steps` reaches 2, and `out` grows by the line instead of being replaced.
    ASSERT_EQ(
        SubstituteUtf16(pattern, StoredUnits(u"x Myapp\n", swapped), state, steps, context, out),
        PassResult::kDone);
    EXPECT_EQ(Utf8(StoredUnits(out, swapped)), "NewTool\nx NewTool\n");
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(state.last_answer, PromptChoice::kReplaceAll);
    EXPECT_EQ(state.remembered, "Myapp");
    EXPECT_EQ(dialogs.questions,
              std::vector<std::string>{ProgramText("変換元ファイル") + "/w/res/app.rc" +
                                       ProgramText("にて\r\n入力値以外の'Myapp'も変換しますか？")});
  }
}

TEST(SubstituteUtf16, ShiftJisNamesAreDecodedAndVariantsNamedInTheirBytes) {
  // アMyApp in code page 932: the trail byte 0x41 of ア looks like the letter A but is none.
  const std::string from = "\x83\x41MyApp";
  const StatusOr<Utf16Pattern> pattern =
      MakeUtf16Pattern("\x83\x76", from, CodePage::kShiftJis, ByteOrder::kLittle);
  ASSERT_TRUE(pattern.ok()) << pattern.status().reason();
  // One answer is enough: ヂmyapp is no match, アmyapp is the all-lower form and is replaced at
  // once, and only アmyAPP asks. That makes two steps.
  ScriptedDialogs dialogs({6});
  VariantState state;
  int steps = 0;
  std::u16string out;
  // ア (U+30A2) and ヂ (U+30C2), whose bytes differ only in the case of the trail byte, are
  // different characters here.
  const std::u16string text =
      StoredUnits(u"ヂmyapp アmyapp アmyAPP", IsSwapped(ByteOrder::kLittle));
  ASSERT_EQ(SubstituteUtf16(*pattern, text, state, steps, PassContext{dialogs}, out),
            PassResult::kDone);
  EXPECT_EQ(Utf8(StoredUnits(out, IsSwapped(ByteOrder::kLittle))), "ヂmyapp プ プ");
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(dialogs.questions, std::vector<std::string>{Asked("\x83\x41myAPP")});
}

// A name must decode as a whole before it can be searched for as units. ED A0 80 would give the
// surrogate U+D800, E3 82 lacks its third byte, and C0 AF is a two-byte spelling of the slash. The
// status has to report this, because a file conversion is expected to go on in bytes with such a
// name and say so in a remark.
TEST(SubstituteUtf16, NamesThatAreNoTextOfTheCodePageAreRefused) {
  const struct {
    const char* label;
    std::string to, from;
    CodePage code_page;
  } cases[] = {
      {"a from that is no UTF-8", "NewTool", "My\xFF", CodePage::kUtf8},
      {"a to that is an encoded surrogate", "\xED\xA0\x80", "MyApp", CodePage::kUtf8},
      {"a to cut in a character", "\xE3\x82", "MyApp", CodePage::kUtf8},
      {"a from that is an overlong form", "x", "\xC0\xAF", CodePage::kUtf8},
      {"a Shift-JIS lead byte without its trail", "x", "My\x83", CodePage::kShiftJis},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const StatusOr<Utf16Pattern> pattern =
        MakeUtf16Pattern(c.to, c.from, c.code_page, ByteOrder::kLittle);
    ASSERT_FALSE(pattern.ok());
    EXPECT_EQ(pattern.status().code(), FsCode::kEncoding);
    EXPECT_FALSE(pattern.status().reason().empty());
  }
}

}  // namespace
}  // namespace zandrel

namespace zandrel {
namespace {

// The line a question shows: characters in their bytes of the code page, '?' where there are none.
TEST(SubstituteUtf16, SiteLinesAreBytesOfTheCodePage) {
  const struct {
    const char* name;
    CodePage code_page;
    ByteOrder order;
    std::u16string line;
    // Index of the occurrence in units, while `offset` is the same place in the bytes of `shown`.
    // With ツ and a space before it, 2 units become 3 + 1 = 4 bytes in UTF-8 and 2 + 1 = 3 in
    // Shift-JIS. A '?' counts as one byte.
    std::size_t at;
    std::string shown;
    std::size_t offset;
  } kCases[] = {
      {"UTF-8", CodePage::kUtf8, ByteOrder::kLittle, u"ツ Myapp é", 2,
       "\xE3\x83\x84 Myapp \xC3\xA9", 4},
      {"Shift-JIS", CodePage::kShiftJis, ByteOrder::kLittle, u"ツ Myapp", 2, "\x83\x63 Myapp", 3},
      {"Shift-JIS, big-endian", CodePage::kShiftJis, ByteOrder::kBig, u"表Myapp", 1,
       "\x95\x5CMyapp", 2},
      {"no such character in 932", CodePage::kShiftJis, ByteOrder::kLittle, u"é Myapp", 2,
       "? Myapp", 2},
      {"an unpaired surrogate", CodePage::kUtf8, ByteOrder::kLittle,
       std::u16string(u"\xD800 Myapp"), 2, "? Myapp", 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const StatusOr<Utf16Pattern> pattern =
        MakeUtf16Pattern("NewTool", "MyApp", c.code_page, c.order);
    ASSERT_TRUE(pattern);
    std::string buffer;
    std::size_t offset = 0;
    const std::u16string stored = StoredUnits(c.line, IsSwapped(c.order));
    EXPECT_EQ(pattern->SiteLine(stored, c.at, buffer, offset), c.shown);
    EXPECT_EQ(offset, c.offset);
  }
}

}  // namespace
}  // namespace zandrel
