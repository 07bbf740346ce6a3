// Fuzz target for the pass over the forms of `from` (SubstituteForms, and ConvertStream with the
// forms in windows), run line by line over a text as the file converters do.
//
// Input: `from`, `to` and the scripted answers, each as a length byte and its bytes; the rest is
// the text. Every byte is mapped onto a small alphabet of letters in both cases and the
// separators, so that forms, their case variants and near misses are frequent.
//
// Properties, each checked below:
//   - no sanitizer report, whatever the bytes;
//   - NameFormsOf gives the forms a plain byte-wise respelling gives;
//   - SubstituteForms, line by line with one state per form, behaves as a literal model of the
//     rules (ReplaceForms): the same stop on the same line, the same questions and notice in the
//     same order, the same output, steps and replacements of each form;
//   - ConvertStream with the forms, in windows of a few bytes, writes what the model gives and
//     counts each form as it does.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/convert_stream.h"
#include "engine/messages.h"
#include "engine/name_forms.h"
#include "engine/substitute_text.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/reference_replace.h"
#include "platform/testing/scripted_dialogs.h"

namespace zandrel::fuzz {
namespace {

std::string Spelled(std::string_view bytes, bool lines) {
  static constexpr char kAlphabet[] = {'a', 'A', 'b', 'B', '-', '_', '.', ' ', 'x', '\n'};
  std::string out(bytes);
  for (char& c : out) {
    c = kAlphabet[static_cast<unsigned char>(c) % sizeof kAlphabet];
    if (c == '\n' && !lines) c = 'x';
  }
  return out;
}

// An answer byte as the question's result: mostly the four answers, sometimes a failed question.
int DecodeAnswer(std::uint8_t byte) {
  static constexpr int kAnswers[] = {1, 6, 7, 2, 6, 7, -1, 0};
  return kAnswers[byte % 8];
}

class MemoryInput final : public InputFile {
 public:
  explicit MemoryInput(std::string_view bytes) : bytes_(bytes) {}
  StatusOr<std::size_t> Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, bytes_.size() - pos_, std::size_t{5}});
    std::copy_n(bytes_.data() + pos_, n, buffer);
    pos_ += n;
    return n;
  }
  unsigned Permissions() const override { return 0644; }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

class MemoryOutput final : public OutputFile {
 public:
  Status Write(std::string_view bytes) override {
    text.append(bytes);
    return Status::Ok();
  }
  Status Close() override { return Status::Ok(); }
  std::string text;
};

// The model's questions and notices as the dialogs get them.
void ExpectedDialogs(const FormsReplacement& model, std::vector<std::string>& questions,
                     std::vector<std::string>& notices) {
  for (const std::string& event : model.events) {
    const std::string_view variant = std::string_view(event).substr(1);
    if (event[0] == '?') {
      questions.push_back(FillIn(engine_text::kSingleFileQuestion, {variant}));
    } else {
      notices.push_back(FillIn(engine_text::kAbortNotice, {variant}));
    }
  }
}

void Run(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::string from = Spelled(input.Field(), false);
  const std::string to = Spelled(input.Field(), false);
  std::deque<int> answers;
  for (const char byte : input.Field()) answers.push_back(DecodeAnswer(byte));
  const std::string text = Spelled(input.Rest(), true);
  if (from.empty()) return;

  const std::vector<NameForm> forms = NameFormsOf(to, from, FormsRule::kSeparatorForms);
  const std::vector<FormPair> reference = ReferenceForms(to, from);
  ZANDREL_FUZZ_CHECK(forms.size() == reference.size(), "NameFormsOf gives the plain forms");
  for (std::size_t k = 0; k < forms.size(); ++k) {
    ZANDREL_FUZZ_CHECK(forms[k].from == reference[k].from && forms[k].to == reference[k].to,
                       "NameFormsOf gives the plain forms");
  }
  const FormsReplacement model = ReplaceForms(text, reference, answers);
  std::vector<std::string> questions, notices;
  ExpectedDialogs(model, questions, notices);

  // Line by line, as the streams feed whole lines.
  {
    const std::vector<Pattern> patterns =
        FormPatterns(Pattern(to, from), FormsRule::kSeparatorForms);
    std::vector<VariantState> states(patterns.size());
    std::array<long, kMaxForms> counts{};
    ScriptedDialogs dialogs(answers);
    std::string out, done;
    int steps = 0;
    FormsStop stop = FormsStop::kDone;
    for (const std::string_view line : SplitLines(text)) {
      const std::size_t before = out.size();
      const PassResult r =
          SubstituteForms(patterns, line, states, steps, counts.data(), PassContext(dialogs), out);
      if (r != PassResult::kDone) {
        stop = r == PassResult::kCancelled ? FormsStop::kCancelled : FormsStop::kAborted;
        out.resize(before);
        break;
      }
    }
    ZANDREL_FUZZ_CHECK(stop == model.stop, "the pass stops where the model does");
    ZANDREL_FUZZ_CHECK(dialogs.questions == questions, "the same questions in the same order");
    ZANDREL_FUZZ_CHECK(dialogs.notices == notices, "the same notice");
    ZANDREL_FUZZ_CHECK(out == model.text, "the same output");
    if (stop == FormsStop::kDone) {
      ZANDREL_FUZZ_CHECK(steps == model.steps, "the same steps");
      for (std::size_t k = 0; k < patterns.size(); ++k) {
        ZANDREL_FUZZ_CHECK(counts[k] == model.counts[k], "the same replacements of each form");
      }
    }
  }

  // Through the stream, in windows of a few bytes.
  {
    ScriptedDialogs dialogs(answers);
    FormTally tally;
    PassContext context(dialogs);
    context.forms = {FormsRule::kSeparatorForms, &tally};
    MemoryInput in(text);
    MemoryOutput out;
    int steps = 0;
    const StreamResult result =
        ConvertStream(in, out, Pattern(to, from), context, steps,
                      StreamLimits{.block = 8, .site_context = 2, .flush_at = 4})
            .result;
    const StreamResult expected = model.stop == FormsStop::kDone        ? StreamResult::kDone
                                  : model.stop == FormsStop::kCancelled ? StreamResult::kCancelled
                                                                        : StreamResult::kAborted;
    ZANDREL_FUZZ_CHECK(result == expected, "the stream stops where the model does");
    ZANDREL_FUZZ_CHECK(dialogs.questions == questions, "the stream asks the same questions");
    ZANDREL_FUZZ_CHECK(out.text.compare(0, model.text.size(), model.text) == 0,
                       "the stream writes what the model gives");
    if (result == StreamResult::kDone) {
      ZANDREL_FUZZ_CHECK(out.text == model.text, "the stream writes what the model gives");
      ZANDREL_FUZZ_CHECK(steps == model.steps, "the stream takes the same steps");
      for (std::size_t k = 0; k < forms.size(); ++k) {
        ZANDREL_FUZZ_CHECK(tally.count(k) == model.counts[k], "the stream counts each form");
      }
    }
  }
}

}  // namespace
}  // namespace zandrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zandrel::fuzz::Run(data, size);
  return 0;
}
