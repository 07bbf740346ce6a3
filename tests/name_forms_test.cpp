// The forms of FROM (its separators dropped, or made '_') and the pass that replaces them all at
// once: leftmost first, the longest at equal start, nothing replaced twice, each form with its
// own question state; checked by cases and against a slow model on random texts.
#include "engine/name_forms.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/convert_name.h"
#include "engine/convert_stream.h"
#include "engine/convert_utf16_stream.h"
#include "engine/messages.h"
#include "engine/substitute_text.h"
#include "fuzz/reference_replace.h"
#include "platform/testing/memory_file_system.h"
#include "platform/testing/scripted_dialogs.h"
#include "tests/utf16_support/utf16_text.h"

namespace zandrel {
namespace {

using testing::UnitsOfBytes;
using testing::Utf16Bytes;

struct FormsCase {
  const char* from;
  const char* to;
  std::vector<NameForm> forms;  // besides FROM itself, which comes first
  CodePage code_page = CodePage::kUtf8;
};

TEST(NameForms, FromAndToPairs) {
  const FormsCase cases[] = {
      {"win32-darkmode",
       "dark-kit",
       {{"win32darkmode", "darkkit"}, {"win32_darkmode", "dark_kit"}}},
      {"my.app", "new.tool", {{"myapp", "newtool"}, {"my_app", "new_tool"}}},
      {"my app", "NewTool", {{"myapp", "NewTool"}, {"my_app", "NewTool"}}},
      // The form with '_' is FROM itself: one pattern, replaced by TO as typed.
      {"my_app", "x", {{"myapp", "x"}}},
      {"a-b.c d", "x.y", {{"abcd", "xy"}, {"a_b_c_d", "x_y"}}},
      {"a\tb", "c d", {{"ab", "cd"}, {"a_b", "c_d"}}},
      // Without separators there are no other forms.
      {"MyApp", "New-Tool", {}},
      // A form that is empty is none.
      {"-", "x", {{"_", "x"}}},
      // The second byte of a Shift-JIS character (0x5F, '_') is no separator there; as bytes of
      // UTF-8 it is one.
      {"a-\x83\x5F", "b", {{"a\x83\x5F", "b"}, {"a_\x83\x5F", "b"}}, CodePage::kShiftJis},
      {"a-\x83\x5F", "b", {{"a\x83", "b"}, {"a_\x83_", "b"}}},
  };
  for (const FormsCase& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " / " + c.to);
    std::vector<NameForm> expected{{c.from, c.to}};
    expected.insert(expected.end(), c.forms.begin(), c.forms.end());
    EXPECT_EQ(NameFormsOf(c.to, c.from, FormsRule::kSeparatorForms, c.code_page), expected);
    EXPECT_EQ(NameFormsOf(c.to, c.from, FormsRule::kAsTyped, c.code_page),
              (std::vector<NameForm>{{c.from, c.to}}));
  }
}

// One line through SubstituteForms with scripted answers.
struct PassCase {
  const char* name;
  const char* from;
  const char* to;
  const char* text;
  std::deque<int> answers;
  const char* out;  // the converted text; on a stop, what was appended
  PassResult result;
  std::vector<std::string> questions;  // the variants asked about
  std::vector<std::string> notices;    // the variants the abort notice names
  std::vector<long> counts;            // replacements of each form
};

TEST(SubstituteForms, OnePassOverEveryForm) {
  const PassCase cases[] = {
      {"each form in its case forms",
       "win32-darkmode",
       "dark-kit",
       "win32darkmode WIN32DARKMODE win32_darkmode WIN32-DARKMODE win32-darkmode",
       {},
       "darkkit DARKKIT dark_kit DARK-KIT dark-kit",
       PassResult::kDone,
       {},
       {},
       {2, 2, 1}},
      {"a form of TO is never replaced again",
       "my-app",
       "my_app-x",
       "my-app myapp my_app",
       {},
       "my_app-x myappx my_app_x",
       PassResult::kDone,
       {},
       {},
       {1, 1, 1}},
      {"the longest at equal start",
       "my.",
       "new-x",
       "my.c my_c myc",
       {},
       "new-xc new_xc newxc",
       PassResult::kDone,
       {},
       {},
       {1, 1, 1}},
      {"the leftmost wins over a longer one after it",
       "ab-ab",
       "z",
       "abab-ab",
       {},
       "z-ab",
       PassResult::kDone,
       {},
       {},
       {0, 1, 0}},
      {"each form asks about its own variants",
       "my-app",
       "new-tool",
       "Myapp My-app My_app",
       {6, 6, 6},
       "newtool new-tool new_tool",
       PassResult::kDone,
       {"Myapp", "My-app", "My_app"},
       {},
       {1, 1, 1}},
      {"answer 1 holds for its own form only",
       "my-app",
       "new-tool",
       "Myapp My-app Myapp My-app",
       {1, 1},
       "newtool new-tool newtool new-tool",
       PassResult::kDone,
       {"Myapp", "My-app"},
       {},
       {2, 2, 0}},
      {"a second variant of the form aborts after answer 1",
       "my-app",
       "new-tool",
       "Myapp My-app MyApp",
       {1, 1},
       "newtool new-tool",
       PassResult::kAborted,
       {"Myapp", "My-app"},
       {"MyApp"},
       {1, 1, 0}},
      {"answer 7 keeps the text up to the next exact occurrence of its form",
       "my-app",
       "x-y",
       "Myapp my-app MYAPP myapp my-app",
       {7},
       "Myapp my-app MYAPP xy x-y",
       PassResult::kDone,
       {"Myapp"},
       {},
       {1, 1, 0}},
      {"cancel",
       "my-app",
       "x-y",
       "myapp My_app myapp",
       {2},
       "xy",
       PassResult::kCancelled,
       {"My_app"},
       {},
       {0, 1, 0}},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Pattern> patterns =
        FormPatterns(Pattern(c.to, c.from), FormsRule::kSeparatorForms);
    ASSERT_EQ(patterns.size(), c.counts.size());
    std::vector<VariantState> states(patterns.size());
    std::array<long, kMaxForms> counts{};
    ScriptedDialogs dialogs(c.answers);
    int steps = 0;
    std::string out;
    EXPECT_EQ(
        SubstituteForms(patterns, c.text, states, steps, counts.data(), PassContext(dialogs), out),
        c.result);
    EXPECT_EQ(out, c.out);
    std::vector<std::string> questions, notices;
    for (const std::string& v : c.questions) {
      questions.push_back(fuzz::FillIn(engine_text::kSingleFileQuestion, {v}));
    }
    for (const std::string& v : c.notices) {
      notices.push_back(fuzz::FillIn(engine_text::kAbortNotice, {v}));
    }
    EXPECT_EQ(dialogs.questions, questions);
    EXPECT_EQ(dialogs.notices, notices);
    EXPECT_EQ(std::vector<long>(counts.begin(), counts.begin() + patterns.size()), c.counts);
  }
}

struct NameCase {
  const char* name;
  int result;
  const char* converted;  // when the result is 0
  std::vector<long> counts;
};

TEST(ConvertName, ReplacesTheFormsAndCountsThem) {
  const NameCase cases[] = {
      {"win32-darkmode.sln", 0, "dark-kit.sln", {1, 0, 0}},
      {"Win32DarkmodeApp.h", 0, "darkkitApp.h", {0, 1, 0}},
      {"WIN32_DARKMODE-win32darkmode", 0, "DARK_KIT-darkkit", {0, 1, 1}},
      // The first variant of each form is taken; a second of the same form ends the name.
      {"Win32Darkmode-Win32_Darkmode", 0, "darkkit-dark_kit", {0, 1, 1}},
      {"Win32Darkmode-Win32DarkMode", -1, "", {0, 0, 0}},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs;
    FormTally tally;
    std::string converted = "unchanged";
    EXPECT_EQ(ConvertName(dialogs, c.name, "dark-kit", "win32-darkmode", converted, CodePage::kUtf8,
                          {FormsRule::kSeparatorForms, &tally}),
              c.result);
    EXPECT_EQ(converted, c.result == 0 ? c.converted : "unchanged");
    EXPECT_EQ(dialogs.notices.size(), c.result == 0 ? 0u : 1u);
    EXPECT_EQ((std::vector<long>{tally.count(0), tally.count(1), tally.count(2)}), c.counts);
    EXPECT_EQ((std::vector<long>{tally.count(0, FormPlace::kName), tally.count(1, FormPlace::kName),
                                 tally.count(2, FormPlace::kName)}),
              c.counts)
        << "names are counted as names";
  }
  // Without the rule, only FROM itself.
  ScriptedDialogs dialogs;
  std::string converted;
  ASSERT_EQ(
      ConvertName(dialogs, "win32darkmode-win32-darkmode", "dark-kit", "win32-darkmode", converted),
      0);
  EXPECT_EQ(converted, "win32darkmode-dark-kit");
}

// In Shift-JIS a form starts only where a character starts, and a second byte '_' stays.
TEST(SubstituteForms, ShiftJisCharactersStayWhole) {
  const std::vector<Pattern> patterns =
      FormPatterns(Pattern("x-y", "a-b", CodePage::kShiftJis), FormsRule::kSeparatorForms);
  std::vector<VariantState> states(patterns.size());
  ScriptedDialogs dialogs;
  int steps = 0;
  std::string out;
  // 0x82 0x61 is one character whose second byte looks like 'a'.
  ASSERT_EQ(SubstituteForms(patterns, "\x82\x61-b \x82\x61\x62 ab a_b", states, steps, nullptr,
                            PassContext(dialogs), out),
            PassResult::kDone);
  EXPECT_EQ(out, "\x82\x61-b \x82\x61\x62 xy x_y");
}

// ---- The pass against a slow model on random texts ----

enum class Event { kQuestion, kNotice };

// What a conversion did, as the model and the streams tell it.
struct Outcome {
  StreamResult result = StreamResult::kDone;
  std::string out;  // the whole output when done; else what the lines before the stop gave
  int steps = 0;
  std::vector<long> counts;
  std::vector<std::string> events;
};

// The slow model's account, in the terms of the streams.
Outcome Model(std::string_view text, const std::vector<NameForm>& forms, std::deque<int> answers) {
  std::vector<fuzz::FormPair> pairs;
  for (const NameForm& form : forms) pairs.push_back({form.from, form.to});
  const fuzz::FormsReplacement model = fuzz::ReplaceForms(text, pairs, std::move(answers));
  Outcome run;
  run.result = model.stop == fuzz::FormsStop::kDone        ? StreamResult::kDone
               : model.stop == fuzz::FormsStop::kCancelled ? StreamResult::kCancelled
                                                           : StreamResult::kAborted;
  run.out = model.text;
  run.steps = model.steps;
  run.counts = model.counts;
  for (const std::string& event : model.events) {
    run.events.push_back(
        fuzz::FillIn(event[0] == '?' ? engine_text::kSingleFileQuestion : engine_text::kAbortNotice,
                     {std::string_view(event).substr(1)}));
  }
  return run;
}

// Records the questions and notices in their order.
class EventDialogs final : public ScriptedDialogs {
 public:
  using ScriptedDialogs::ScriptedDialogs;
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override {
    events.emplace_back(question);
    return ScriptedDialogs::VariantPrompt(question);
  }
  void Notice(std::string_view text) override { events.emplace_back(text); }
  std::vector<std::string> events;
};

enum class UnitKind { kBytes, kUtf16 };

// `text` through ConvertStream, or as UTF-16LE through ConvertUtf16Stream, with the forms.
Outcome Stream(UnitKind units, std::string_view text, std::string_view to, std::string_view from,
               std::deque<int> answers, const StreamLimits& limits, std::size_t form_count) {
  EventDialogs dialogs(std::move(answers));
  FormTally tally;
  PassContext context(dialogs);
  context.forms = {FormsRule::kSeparatorForms, &tally};
  Outcome run;
  if (units == UnitKind::kBytes) {
    MemoryFilePair files(std::string(text), {.read_pieces = {7, 64, 3}});
    run.result =
        ConvertStream(files.in(), files.out(), Pattern(to, from), context, run.steps, limits)
            .result;
    run.out = files.written();
  } else {
    const std::string bytes = Utf16Bytes(testing::Units(text), ByteOrder::kLittle);
    MemoryFilePair files(bytes, {.read_pieces = {9, 64}});
    const StatusOr<Utf16Pattern> pattern =
        MakeUtf16Pattern(to, from, CodePage::kUtf8, ByteOrder::kLittle);
    EXPECT_TRUE(pattern.ok());
    if (!pattern.ok()) return run;
    run.result =
        ConvertUtf16Stream(files.in(), files.out(), *pattern, context, run.steps, limits).result;
    for (char16_t unit : UnitsOfBytes(files.written(), ByteOrder::kLittle).substr(1)) {
      run.out += static_cast<char>(unit);
    }
  }
  // A stream counts contents only.
  for (std::size_t k = 0; k < form_count; ++k) {
    run.counts.push_back(tally.count(k) == tally.count(k, FormPlace::kContents) ? tally.count(k)
                                                                                : -1);
  }
  run.events = dialogs.events;
  return run;
}

// A random spelling of `text`: each letter in either case, mostly as it is.
std::string Recased(std::string_view text, std::mt19937& random) {
  std::string out(text);
  for (char& c : out) {
    if (random() % 3 == 0) c = random() % 2 ? fuzz::ToUpper(c) : fuzz::ToLower(c);
  }
  return out;
}

TEST(SubstituteForms, AgreesWithASlowModel) {
  std::mt19937 random(20261222);
  constexpr std::string_view kLetters = "abAB";
  constexpr std::string_view kSeparators = "-_. ";
  constexpr std::string_view kFiller = "abAB-_. x\n";
  const StreamLimits windows{.block = 16, .site_context = 3, .flush_at = 8};
  for (int round = 0; round < 1500; ++round) {
    // FROM: one to three words of one or two letters, separators between them, and sometimes
    // before or after them, so that one form may begin another.
    std::string from;
    if (random() % 4 == 0) from += kSeparators[random() % kSeparators.size()];
    const int words = 1 + static_cast<int>(random() % 3);
    for (int w = 0; w < words; ++w) {
      if (w > 0) from += kSeparators[random() % kSeparators.size()];
      for (int i = 0, n = 1 + static_cast<int>(random() % 2); i < n; ++i) {
        from += kLetters[random() % kLetters.size()];
      }
    }
    if (random() % 4 == 0) from += kSeparators[random() % kSeparators.size()];
    const std::vector<NameForm> forms = NameFormsOf("t", from, FormsRule::kSeparatorForms);
    // The forms as the model spells them.
    {
      const std::vector<fuzz::FormPair> reference = fuzz::ReferenceForms("t", from);
      ASSERT_EQ(reference.size(), forms.size()) << from;
      for (std::size_t k = 0; k < forms.size(); ++k) ASSERT_EQ(reference[k].from, forms[k].from);
    }
    // TO holds a form of FROM, so that replacing one after another would replace again.
    std::string to = "x";
    to += Recased(forms[random() % forms.size()].from, random);
    if (random() % 2) to += kSeparators[random() % kSeparators.size()];
    const std::vector<NameForm> to_forms = NameFormsOf(to, from, FormsRule::kSeparatorForms);
    // The text: forms of FROM and TO, recased, among filler; lines long enough for windows.
    std::string text;
    const int pieces = 5 + static_cast<int>(random() % 40);
    for (int i = 0; i < pieces; ++i) {
      switch (random() % 4) {
        case 0:
          text += Recased(to_forms[random() % to_forms.size()].from, random);
          break;
        case 1:
          text += Recased(to_forms[random() % to_forms.size()].to, random);
          break;
        default:
          for (int n = static_cast<int>(random() % 6); n > 0; --n) {
            const char c = kFiller[random() % kFiller.size()];
            if (c != '\n' || random() % 4 == 0) text += c;
          }
      }
    }
    std::deque<int> answers;
    constexpr int kAnswers[] = {1, 6, 7, 6, 7, 1, 6, 7, 2, 0};
    for (int i = 0; i < 12; ++i) answers.push_back(kAnswers[random() % std::size(kAnswers)]);

    const Outcome expected = Model(text, to_forms, answers);
    for (const UnitKind units : {UnitKind::kBytes, UnitKind::kUtf16}) {
      for (const StreamLimits& limits : {StreamLimits{}, windows}) {
        SCOPED_TRACE("round " + std::to_string(round) +
                     (units == UnitKind::kBytes ? " bytes" : " UTF-16") +
                     (limits.block == windows.block ? " windows" : " whole lines") + "\nfrom '" +
                     from + "' to '" + to + "'\ntext '" + text + "'");
        const Outcome got = Stream(units, text, to, from, answers, limits, to_forms.size());
        ASSERT_EQ(got.result, expected.result);
        ASSERT_EQ(got.events, expected.events);
        if (expected.result == StreamResult::kDone) {
          ASSERT_EQ(got.out, expected.out);
          ASSERT_EQ(got.steps, expected.steps);
          ASSERT_EQ(got.counts, expected.counts);
        } else {
          // Stopped: the lines before the stopping one were written as converted, and the count
          // was not taken.
          ASSERT_EQ(got.out.substr(0, expected.out.size()), expected.out);
          ASSERT_EQ(got.counts, std::vector<long>(to_forms.size(), 0));
        }
      }
    }
  }
}

// Off, a text full of forms comes out as FROM alone converts it.
TEST(ConvertStream, WithoutTheFormsOnlyFromIsReplaced) {
  const std::string text = "win32darkmode win32-darkmode WIN32_DARKMODE\nWin32Darkmode\n";
  ScriptedDialogs dialogs;
  PassContext context(dialogs);
  MemoryFilePair files(text);
  int steps = 0;
  ASSERT_EQ(
      ConvertStream(files.in(), files.out(), Pattern("dark-kit", "win32-darkmode"), context, steps)
          .result,
      StreamResult::kDone);
  EXPECT_EQ(files.written(), "win32darkmode dark-kit WIN32_DARKMODE\nWin32Darkmode\n");
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(dialogs.questions.empty());
}

}  // namespace
}  // namespace zandrel
