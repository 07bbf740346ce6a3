#include "engine/substitute_text.h"

#include "engine/case_forms.h"
#include "engine/find_bytes.h"
#include "engine/format_text.h"
#include "engine/messages.h"

namespace zandrel {
namespace {

constexpr int kOpenAttempts = 3;

std::string QuestionText(const PassContext& context, std::string_view variant) {
  if (context.question == Question::kFolderFile) {
    return FormatText(engine_text::kFolderQuestion, {context.source_path, variant});
  }
  return FormatText(engine_text::kSingleFileQuestion, {variant});
}

}  // namespace

Pattern::Pattern(std::string_view to, std::string_view from)
    : from_(from),
      to_(to),
      upper_from_(Upper(from)),
      lower_to_(Lower(to)),
      upper_to_(Upper(to)),
      has_letters_(HasLetter(from)) {}

std::size_t Pattern::FindAnyCase(std::string_view text, std::size_t pos) const {
  // Without a letter, every case form is the same bytes.
  return has_letters_ ? zandrel::FindAnyCase(text, upper_from_, pos) : FindBytes(text, from_, pos);
}

namespace {

// One run of the pass over one text: the position reached, and the steps that move it on.
class Pass {
 public:
  Pass(const Pattern& pattern, std::string_view text, VariantState& state,
       const PassContext& context, std::string& out)
      : pattern_(pattern), text_(text), state_(state), context_(context), out_(out) {}

  PassResult Run(int& steps) {
    const std::size_t n = pattern_.from().size();
    while (q_ < text_.size()) {
      const std::size_t p = pattern_.FindAnyCase(text_, q_);
      if (p == std::string_view::npos) break;
      const std::string_view occurrence = text_.substr(p, n);
      const CaseClass case_class = ClassifyCase(occurrence);
      if (case_class == CaseClass::kLower) {
        ReplaceAt(p, pattern_.lower_to());
      } else if (case_class == CaseClass::kUpper) {
        ReplaceAt(p, pattern_.upper_to());
      } else if (ExactAtOrAfter(p) == p) {
        ReplaceAt(p, pattern_.to());
      } else if (const PassResult r = DecideVariant(p, occurrence); r != PassResult::kDone) {
        return r;
      }
      ++steps;
    }
    KeepRest();
    return PassResult::kDone;
  }

 private:
  // Appends the text from the position reached up to `at`, then `replacement`, and moves past
  // the occurrence at `at`.
  void ReplaceAt(std::size_t at, std::string_view replacement) {
    out_.append(text_.substr(q_, at - q_));
    out_.append(replacement);
    q_ = at + pattern_.from().size();
  }

  // Appends the text from the position reached to the end.
  void KeepRest() {
    if (q_ < text_.size()) out_.append(text_.substr(q_));
    q_ = text_.size();
  }

  // The leftmost exact occurrence at or after `p`, where no exact occurrence lies before `p`;
  // the last one found is reused while it lies at or after `p`, so a line of variants stays
  // linear.
  std::size_t ExactAtOrAfter(std::size_t p) {
    if (!exact_known_ || exact_ < p) {
      exact_ = FindBytes(text_, pattern_.from(), p);
      exact_known_ = true;
    }
    return exact_;
  }

  // The answer about the variant `occurrence`: replace-all when it is in force, else the user's;
  // nullopt when the question did not open (three failures in a row count as cancel).
  std::optional<PromptChoice> Answer(std::string_view occurrence) {
    if (state_.last_answer == PromptChoice::kReplaceAll) return PromptChoice::kReplaceAll;
    std::optional<PromptChoice> answer =
        context_.dialogs.VariantPrompt(QuestionText(context_, occurrence));
    if (answer) {
      failed_opens_ = 0;
    } else if (++failed_opens_ >= kOpenAttempts) {
      answer = PromptChoice::kCancel;
    }
    state_.last_answer = answer;
    return answer;
  }

  // Handles the variant at `p` that is no exact occurrence: the abort rule, then the answer.
  // kDone when the pass goes on (a question that did not open leaves the position as it was).
  PassResult DecideVariant(std::size_t p, std::string_view occurrence) {
    if (state_.last_answer == PromptChoice::kReplaceAll && !state_.remembered.empty() &&
        state_.remembered != occurrence) {
      context_.dialogs.Notice(FormatText(engine_text::kAbortNotice, {occurrence}));
      return PassResult::kAborted;
    }
    state_.remembered.assign(occurrence);
    const std::optional<PromptChoice> answer = Answer(occurrence);
    if (!answer) return PassResult::kDone;
    switch (*answer) {
      case PromptChoice::kReplaceAll:
      case PromptChoice::kConvert:
        ReplaceAt(p, pattern_.to());
        break;
      case PromptChoice::kSkip:
        // The variant stays, and so does the text up to the next exact occurrence.
        if (exact_ == std::string_view::npos) {
          KeepRest();
        } else {
          ReplaceAt(exact_, pattern_.to());
        }
        break;
      case PromptChoice::kCancel:
        return PassResult::kCancelled;
    }
    return PassResult::kDone;
  }

  const Pattern& pattern_;
  std::string_view text_;
  VariantState& state_;
  const PassContext& context_;
  std::string& out_;
  std::size_t q_ = 0;      // the text before this position has been handled
  std::size_t exact_ = 0;  // the last exact occurrence found, when `exact_known_`
  bool exact_known_ = false;
  int failed_opens_ = 0;  // questions in a row that did not open
};

}  // namespace

PassResult SubstituteText(const Pattern& pattern, std::string_view text, VariantState& state,
                          int& steps, const PassContext& context, std::string& out) {
  if (pattern.from().empty()) {
    out.append(text);
    return PassResult::kDone;
  }
  return Pass(pattern, text, state, context, out).Run(steps);
}

}  // namespace zandrel
