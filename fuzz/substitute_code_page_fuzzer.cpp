// Fuzz target for the byte pass on a double-byte code page (932, 936, 949 or 950), line by line
// as the file converters run it.
//
// Input: an options byte, then `from`, `to` and the scripted answers, each as a length byte and
// its bytes; the rest is the text.
//   bits 0-1: the code page: 932, 936, 949, 950
//   bit 2: every question is answered 6 (else the scripted answers, then cancel)
//   bit 3: `from`, `to` and the text are made of a small alphabet of characters of the code page:
//          ASCII letters in both cases and double-byte characters whose second byte is one
//
// Properties, each checked below:
//   - no sanitizer report, whatever the bytes;
//   - when `from`, `to` and the text are text of the code page with one spelling, the pass over
//     their bytes equals the pass over their UTF-8 (where no byte of a character can be taken for
//     an ASCII letter), character for character: the same stop, output, steps, questions and
//     notices; the output is text of the code page.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/substitute_text.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/reference_replace.h"
#include "platform/testing/scripted_dialogs.h"
#include "platform/text_encoding.h"

namespace zandrel::fuzz {
namespace {

constexpr unsigned kCodePages[] = {932, 936, 949, 950};

// The code page `number` with its lead bytes, asked of the system once.
const CodePage* CodePageFor(unsigned number) {
  static std::optional<CodePage> code_pages[4];
  static bool asked[4] = {};
  for (std::size_t i = 0; i < 4; ++i) {
    if (kCodePages[i] != number) continue;
    if (!asked[i]) code_pages[i] = CodePageOfNumber(number), asked[i] = true;
    return code_pages[i] ? &*code_pages[i] : nullptr;
  }
  return nullptr;
}

// Maps every byte onto characters of the code page: ASCII letters and a line feed, and a lead
// byte of it before 'a', 'A', 'b', 'B' or another lead byte.
std::string NarrowTo(std::string_view bytes, char lead) {
  static constexpr char kSeconds[] = {'a', 'A', 'b', 'B', '\0'};
  std::string out;
  for (char c : bytes) {
    const unsigned value = static_cast<unsigned char>(c) % 10;
    if (value < 4) {
      out += "aAbB"[value];
    } else if (value == 9) {
      out += '\n';
    } else {
      out += lead;
      out += kSeconds[value - 4] != '\0' ? kSeconds[value - 4] : lead;
    }
  }
  return out;
}

// UTF-8 of `bytes`, text of `number` spelled only one way; nullopt otherwise.
std::optional<std::string> Utf8Of(std::string_view bytes, unsigned number) {
  const std::optional<std::u16string> units = DecodeCodePage(bytes, number);
  if (!units || EncodeCodePage(*units, number) != bytes) return std::nullopt;
  return EncodeUtf8(*units);
}

struct Outcome {
  PassResult result = PassResult::kDone;
  std::string out;
  int steps = 0;
  std::vector<std::string> questions;
  std::size_t notices = 0;
};

Outcome RunPass(const Pattern& pattern, std::string_view text, const std::deque<int>& answers) {
  Outcome outcome;
  ScriptedDialogs dialogs(answers);
  const PassContext context{dialogs};
  VariantState state;
  for (std::string_view line : SplitLines(text)) {
    outcome.result = SubstituteText(pattern, line, state, outcome.steps, context, outcome.out);
    if (outcome.result != PassResult::kDone) break;
  }
  outcome.questions = dialogs.questions;
  outcome.notices = dialogs.notices.size();
  return outcome;
}

void Run(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t options = input.Byte();
  const unsigned number = kCodePages[options & 3];
  const bool every_answer_six = options & 4;
  const bool narrow = options & 8;
  const CodePage* code_page = CodePageFor(number);
  if (code_page == nullptr) return;

  std::string from(input.Field());
  std::string to(input.Field());
  const std::string_view answer_bytes = input.Field();
  std::string text(input.Rest());
  if (narrow) {
    const char lead = number == 950 ? '\xA4' : number == 932 ? '\x83' : '\x81';
    from = NarrowTo(from, lead);
    to = NarrowTo(to, lead);
    text = NarrowTo(text, lead);
  }
  if (from.empty()) return;  // every caller refuses an empty `from`
  std::deque<int> answers;
  for (char c : answer_bytes) {
    static constexpr int kAnswers[] = {1, 6, 7, 2, 6, 7, -1, 0};
    answers.push_back(every_answer_six ? 6 : kAnswers[static_cast<unsigned char>(c) % 8]);
  }
  if (every_answer_six) answers.resize(text.size() + 1, 6);

  const Outcome bytes = RunPass(Pattern(to, from, *code_page), text, answers);
  const std::optional<std::string> from_utf8 = Utf8Of(from, number);
  const std::optional<std::string> to_utf8 = Utf8Of(to, number);
  const std::optional<std::string> text_utf8 = Utf8Of(text, number);
  if (!from_utf8 || !to_utf8 || !text_utf8) return;

  const Outcome model = RunPass(Pattern(*to_utf8, *from_utf8), *text_utf8, answers);
  ZANDREL_FUZZ_CHECK(bytes.result == model.result, "the pass stops where the UTF-8 pass stops");
  ZANDREL_FUZZ_CHECK(bytes.steps == model.steps, "the steps are those of the UTF-8 pass");
  ZANDREL_FUZZ_CHECK(bytes.notices == model.notices, "the notices are those of the UTF-8 pass");
  ZANDREL_FUZZ_CHECK(bytes.questions.size() == model.questions.size(),
                     "the pass asks as often as the UTF-8 pass");
  if (bytes.result == PassResult::kDone) {
    const std::optional<std::u16string> out = DecodeCodePage(bytes.out, number);
    ZANDREL_FUZZ_CHECK(out.has_value(), "the output is text of the code page");
    ZANDREL_FUZZ_CHECK(EncodeUtf8(*out) == model.out,
                       "the output is the UTF-8 pass's, character for character");
  }
}

}  // namespace
}  // namespace zandrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zandrel::fuzz::Run(data, size);
  return 0;
}
