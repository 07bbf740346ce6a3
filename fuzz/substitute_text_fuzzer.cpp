// Fuzz target for SubstituteText, run line by line over a text as the file converters do.
//
// Input: an options byte, then `from`, `to`, the scripted answers and (when the options ask for
// it) a remembered variant, each as a length byte and its bytes; the rest is the text.
//   bit 0: every question is answered 6 (else the scripted answers, then cancel)
//   bit 1: `from`, `to`, the remembered variant and the text use a small alphabet
//   bits 2-3: the starting state: 0 or 1 fresh, 2 replace-all, 3 replace-all with a remembered
//             variant
//   bit 4: the folder-mode question, with `to` as the source path
//
// Properties, each checked below:
//   - no sanitizer report, whatever the bytes;
//   - a line with no case-insensitive occurrence of `from` comes back byte for byte, counts no
//     step, asks nothing and shows nothing;
//   - with every answer kConvert from a fresh state, or with `from` holding no letter, the result
//   equals
//     a plain left-to-right non-overlapping replacement of each occurrence by `to` in its case
//     form, the step count equals the number of replacements, the questions name exactly the
//     mixed-case variants in order, and no notice is shown;
//   - for any answers, the pass behaves as a literal model of the algorithm: the same stop on the
//     same line, the same questions, the same notice, the same output, step count and end state.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/messages.h"
#include "engine/substitute_text.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/reference_replace.h"
#include "platform/testing/scripted_dialogs.h"

namespace zandrel::fuzz {
namespace {

// An answer byte as the question's result: mostly the four answers, sometimes a failed question.
int DecodeAnswer(std::uint8_t byte) {
  static constexpr int kAnswers[] = {1, 6, 7, 2, 6, 7, -1, 0};
  return kAnswers[byte % 8];
}

bool IsAnswer(int value) { return value == 1 || value == 2 || value == 6 || value == 7; }

enum class Stop { kDone, kCancelled, kAborted };

Stop FromPassResult(PassResult result) {
  switch (result) {
    case PassResult::kDone:
      return Stop::kDone;
    case PassResult::kCancelled:
      return Stop::kCancelled;
    case PassResult::kAborted:
      return Stop::kAborted;
  }
  return Stop::kAborted;
}

// The algorithm of the pass followed step by step with naive searches.
class ModelPass {
 public:
  ModelPass(std::string_view from, std::string_view to, std::deque<int> answers,
            std::optional<int> last_answer, std::string remembered)
      : from_(from),
        to_(to),
        answers_(std::move(answers)),
        last_answer_(last_answer),
        remembered_(std::move(remembered)) {}

  Stop Run(std::string_view line) {
    const std::size_t n = from_.size();
    std::size_t q = 0;
    int failed_in_a_row = 0;
    while (true) {
      const std::size_t p = FindNoCase(line, from_, q);
      if (p == std::string_view::npos) {
        out += line.substr(q);
        return Stop::kDone;
      }
      const std::string_view occurrence = line.substr(p, n);
      const Letters letters = LettersOf(occurrence);
      if (letters == Letters::kLowerOnly || letters == Letters::kUpperOnly) {
        out += line.substr(q, p - q);
        out += letters == Letters::kLowerOnly ? ToLower(to_) : ToUpper(to_);
        q = p + n;
      } else {
        const std::size_t x = FindExact(line, from_, q);
        if (x == p) {
          out += line.substr(q, p - q);
          out += to_;
          q = p + n;
        } else {
          const bool replace_all = last_answer_ == 1;
          if (replace_all && !remembered_.empty() && remembered_ != occurrence) {
            notices.emplace_back(occurrence);
            return Stop::kAborted;
          }
          remembered_ = occurrence;
          int answer = 1;
          if (!replace_all) {
            answer = NextAnswer();
            asked.emplace_back(occurrence);
            last_answer_ = IsAnswer(answer) ? std::optional<int>(answer) : std::nullopt;
            failed_in_a_row = IsAnswer(answer) ? 0 : failed_in_a_row + 1;
            if (failed_in_a_row == 3) return Stop::kCancelled;
          }
          if (answer == 1 || answer == 6) {
            out += line.substr(q, p - q);
            out += to_;
            q = p + n;
          } else if (answer == 7) {
            if (x == std::string_view::npos) {
              out += line.substr(q);
              q = line.size();
            } else {
              out += line.substr(q, x - q);
              out += to_;
              q = x + n;
            }
          } else if (answer == 2) {
            return Stop::kCancelled;
          }
        }
      }
      ++steps;
    }
  }

  std::optional<int> last_answer() const { return last_answer_; }
  const std::string& remembered() const { return remembered_; }

  std::string out;
  int steps = 0;
  std::vector<std::string> asked;
  std::vector<std::string> notices;

 private:
  // The scripted dialogs answer cancel once the script has run out.
  int NextAnswer() {
    if (answers_.empty()) return 2;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  std::string from_, to_;
  std::deque<int> answers_;
  std::optional<int> last_answer_;
  std::string remembered_;
};

void Run(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t options = input.Byte();
  const bool every_answer_six = options & 1;
  const bool narrow = options & 2;
  const int start = (options >> 2) & 3;
  const bool folder_question = options & 16;

  std::string from(input.Field());
  std::string to(input.Field());
  const std::string_view answer_bytes = input.Field();
  std::string remembered(start == 3 ? input.Field() : std::string_view());
  std::string text(input.Rest());
  if (narrow) {
    from = Narrow(from);
    to = Narrow(to);
    remembered = Narrow(remembered);
    text = Narrow(text);
  }
  // Every caller refuses an empty `from` before any pass runs.
  if (from.empty()) return;

  std::deque<int> answers;
  if (every_answer_six) {
    answers.assign(text.size() + 1, 6);  // more than the occurrences the text can hold
  } else {
    for (char c : answer_bytes) answers.push_back(DecodeAnswer(static_cast<std::uint8_t>(c)));
  }

  VariantState state;
  std::optional<int> model_last;
  if (start >= 2) {
    state = VariantState::ReplaceAll();
    state.remembered = remembered;
    model_last = 1;
  }
  const bool fresh = start < 2;

  ScriptedDialogs dialogs(answers);
  const PassContext context{dialogs,
                            folder_question ? Question::kFolderFile : Question::kSingleFile, to};
  Pattern pattern(to, from);
  ModelPass model(from, to, answers, model_last, state.remembered);

  std::string out;
  int steps = 0;
  Stop stop = Stop::kDone;
  const std::vector<std::string_view> lines = SplitLines(text);
  for (std::string_view line : lines) {
    const std::size_t out_before = out.size();
    const int steps_before = steps;
    const std::size_t questions_before = dialogs.questions.size();
    const std::size_t notices_before = dialogs.notices.size();
    stop = FromPassResult(SubstituteText(pattern, line, state, steps, context, out));
    const Stop model_stop = model.Run(line);
    ZANDREL_FUZZ_CHECK(stop == model_stop, "the pass stops where the model stops");

    if (FindNoCase(line, from, 0) == std::string_view::npos) {
      ZANDREL_FUZZ_CHECK(stop == Stop::kDone, "a line without an occurrence is converted");
      ZANDREL_FUZZ_CHECK(std::string_view(out).substr(out_before) == line,
                         "a line without an occurrence comes back byte for byte");
      ZANDREL_FUZZ_CHECK(steps == steps_before, "a line without an occurrence counts no step");
      ZANDREL_FUZZ_CHECK(
          dialogs.questions.size() == questions_before && dialogs.notices.size() == notices_before,
          "a line without an occurrence asks and shows nothing");
    }
    if (stop != Stop::kDone) break;
  }

  // The questions and the notice put the variant (and the path) into the texts as given.
  ZANDREL_FUZZ_CHECK(dialogs.questions.size() == model.asked.size(),
                     "the pass asks as often as the model");
  for (std::size_t i = 0; i < model.asked.size(); ++i) {
    const std::string expected = folder_question
                                     ? FillIn(engine_text::kFolderQuestion, {to, model.asked[i]})
                                     : FillIn(engine_text::kSingleFileQuestion, {model.asked[i]});
    ZANDREL_FUZZ_CHECK(dialogs.questions[i] == expected, "each question names the model's variant");
  }
  ZANDREL_FUZZ_CHECK(dialogs.notices.size() == model.notices.size(),
                     "the pass shows the model's notices");
  for (std::size_t i = 0; i < model.notices.size(); ++i) {
    ZANDREL_FUZZ_CHECK(dialogs.notices[i] == FillIn(engine_text::kAbortNotice, {model.notices[i]}),
                       "the abort notice names the second variant");
  }
  ZANDREL_FUZZ_CHECK((stop == Stop::kAborted) == (dialogs.notices.size() == 1),
                     "a notice is shown exactly when the pass aborts");

  if (stop == Stop::kDone) {
    ZANDREL_FUZZ_CHECK(out == model.out, "the converted text equals the model's");
    ZANDREL_FUZZ_CHECK(steps == model.steps, "the step count equals the model's");
    ZANDREL_FUZZ_CHECK(state.remembered == model.remembered(),
                       "the remembered variant equals the model's");
    const std::optional<int> last =
        state.last_answer ? std::optional<int>(static_cast<int>(*state.last_answer)) : std::nullopt;
    ZANDREL_FUZZ_CHECK(last == model.last_answer(), "the last answer equals the model's");
  }

  if ((every_answer_six && fresh) || !HoldsLetter(from)) {
    std::string expected;
    int replacements = 0;
    std::vector<std::string> variants;
    for (std::string_view line : lines) {
      PlainReplacement plain = ReplacePlainly(line, from, to);
      expected += plain.text;
      replacements += plain.replacements;
      variants.insert(variants.end(), plain.variants.begin(), plain.variants.end());
    }
    ZANDREL_FUZZ_CHECK(stop == Stop::kDone, "in the plain case the pass never stops");
    ZANDREL_FUZZ_CHECK(out == expected, "in the plain case the result is the plain replacement");
    ZANDREL_FUZZ_CHECK(steps == replacements,
                       "in the plain case the step count is the number of replacements");
    ZANDREL_FUZZ_CHECK(dialogs.notices.empty(), "in the plain case no notice is shown");
    ZANDREL_FUZZ_CHECK(dialogs.questions.size() == variants.size(),
                       "in the plain case exactly the variants are asked about");
    for (std::size_t i = 0; i < variants.size(); ++i) {
      ZANDREL_FUZZ_CHECK(
          dialogs.questions[i] == (folder_question
                                       ? FillIn(engine_text::kFolderQuestion, {to, variants[i]})
                                       : FillIn(engine_text::kSingleFileQuestion, {variants[i]})),
          "in the plain case the questions name the variants in order");
    }
    if (!HoldsLetter(from)) {
      ZANDREL_FUZZ_CHECK(dialogs.questions.empty(), "a `from` without letters never asks");
    }
  }
}

}  // namespace
}  // namespace zandrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zandrel::fuzz::Run(data, size);
  return 0;
}
