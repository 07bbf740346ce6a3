#pragma once

// The case-aware substitution pass over the code units of one text, shared by the byte pass
// (SubstituteText) and the UTF-16 pass (SubstituteUtf16). A pattern type supplies the units and
// their case rules:
//   using Unit;                                   the code unit (char or char16_t)
//   std::size_t from_size();                      units of `from`
//   FindAnyCase(text, pos), FindExact(text, pos)  leftmost occurrence at or after pos, or npos
//   CaseClass Classify(occurrence)                which kinds of ASCII letters it holds
//   to(), lower_to(), upper_to()                  the replacements, as units
//   VariantText(occurrence, buffer)               the occurrence as bytes of the system code page
//   SiteLine(line, at, buffer, offset)            a line as such bytes, and where `at` lands

#include <optional>
#include <string>
#include <string_view>

#include "engine/case_forms.h"
#include "engine/format_text.h"
#include "engine/messages.h"
#include "engine/substitute_text.h"

namespace zandrel::pass_detail {

inline constexpr int kOpenAttempts = 3;

inline std::string QuestionText(const PassContext& context, std::string_view variant) {
  if (context.question == Question::kFolderFile) {
    return FormatText(engine_text::kFolderQuestion, {context.source_path, variant});
  }
  return FormatText(engine_text::kSingleFileQuestion, {variant});
}

// One run of the pass over one text: the position reached, and the steps that move it on.
template <typename PatternType>
class Pass {
 public:
  using Unit = typename PatternType::Unit;
  using View = std::basic_string_view<Unit>;
  using String = std::basic_string<Unit>;

  Pass(const PatternType& pattern, View text, VariantState& state, const PassContext& context,
       String& out)
      : pattern_(pattern), text_(text), state_(state), context_(context), out_(out) {}

  PassResult Run(int& steps) {
    const std::size_t n = pattern_.from_size();
    while (q_ < text_.size()) {
      const std::size_t p = pattern_.FindAnyCase(text_, q_);
      if (p == View::npos) break;
      const View occurrence = text_.substr(p, n);
      const CaseClass case_class = pattern_.Classify(occurrence);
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
  void ReplaceAt(std::size_t at, View replacement) {
    out_.append(text_.substr(q_, at - q_));
    out_.append(replacement);
    q_ = at + pattern_.from_size();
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
      exact_ = pattern_.FindExact(text_, p);
      exact_known_ = true;
    }
    return exact_;
  }

  // The answer about the variant `variant` at `p`: replace-all when it is in force, else the
  // user's, after showing where it was met; nullopt when the question did not open (three
  // failures in a row count as cancel).
  std::optional<PromptChoice> Answer(std::size_t p, std::string_view variant) {
    if (state_.last_answer == PromptChoice::kReplaceAll) return PromptChoice::kReplaceAll;
    std::string buffer;
    std::size_t offset = 0;
    const std::string_view line = pattern_.SiteLine(text_, p, buffer, offset);
    context_.dialogs.ShowVariantSite(
        VariantSite{context_.file_path, context_.line_number, line, offset, variant});
    std::optional<PromptChoice> answer =
        context_.dialogs.VariantPrompt(QuestionText(context_, variant));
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
  PassResult DecideVariant(std::size_t p, View occurrence) {
    std::string buffer;  // made here, not per pass: most lines hold no variant
    const std::string_view variant = pattern_.VariantText(occurrence, buffer);
    if (state_.last_answer == PromptChoice::kReplaceAll && !state_.remembered.empty() &&
        state_.remembered != variant) {
      context_.dialogs.Notice(FormatText(engine_text::kAbortNotice, {variant}));
      return PassResult::kAborted;
    }
    state_.remembered.assign(variant);
    const std::optional<PromptChoice> answer = Answer(p, variant);
    if (!answer) return PassResult::kDone;
    switch (*answer) {
      case PromptChoice::kReplaceAll:
      case PromptChoice::kConvert:
        ReplaceAt(p, pattern_.to());
        break;
      case PromptChoice::kSkip:
        // The variant stays, and so does the text up to the next exact occurrence.
        if (exact_ == View::npos) {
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

  const PatternType& pattern_;
  View text_;
  VariantState& state_;
  const PassContext& context_;
  String& out_;
  std::size_t q_ = 0;      // the text before this position has been handled
  std::size_t exact_ = 0;  // the last exact occurrence found, when `exact_known_`
  bool exact_known_ = false;
  int failed_opens_ = 0;  // questions in a row that did not open
};

// The pass over `text` with `pattern`, as SubstituteText defines it for bytes.
template <typename PatternType>
PassResult RunPass(const PatternType& pattern,
                   std::basic_string_view<typename PatternType::Unit> text, VariantState& state,
                   int& steps, const PassContext& context,
                   std::basic_string<typename PatternType::Unit>& out) {
  if (pattern.from_size() == 0) {
    out.append(text);
    return PassResult::kDone;
  }
  return Pass<PatternType>(pattern, text, state, context, out).Run(steps);
}

}  // namespace zandrel::pass_detail
