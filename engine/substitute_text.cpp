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

PassResult SubstituteText(const Pattern& pattern, std::string_view text, VariantState& state,
                          int& steps, const PassContext& context, std::string& out) {
  const std::size_t n = pattern.from().size();
  if (n == 0) {
    out.append(text);
    return PassResult::kDone;
  }
  int failed_opens = 0;
  std::size_t q = 0;
  std::size_t exact = 0;  // the leftmost exact occurrence at or after the last variant's position
  bool exact_known = false;
  while (q < text.size()) {
    const std::size_t p = pattern.FindAnyCase(text, q);
    if (p == std::string_view::npos) break;
    const std::string_view occurrence = text.substr(p, n);
    const CaseClass case_class = ClassifyCase(occurrence);
    if (case_class == CaseClass::kLower || case_class == CaseClass::kUpper) {
      out.append(text.substr(q, p - q));
      out.append(case_class == CaseClass::kLower ? pattern.lower_to() : pattern.upper_to());
      q = p + n;
    } else {
      // No exact occurrence lies before p, so the search for one starts there; the last one
      // found still holds while it lies at or after p (a line of variants stays linear).
      if (!exact_known || exact < p) {
        exact = FindBytes(text, pattern.from(), p);
        exact_known = true;
      }
      const std::size_t x = exact;
      if (x == p) {
        out.append(text.substr(q, p - q));
        out.append(pattern.to());
        q = p + n;
      } else {
        const bool replace_all = state.last_answer == PromptChoice::kReplaceAll;
        if (replace_all && !state.remembered.empty() && state.remembered != occurrence) {
          context.dialogs.Notice(FormatText(engine_text::kAbortNotice, {occurrence}));
          return PassResult::kAborted;
        }
        state.remembered.assign(occurrence);
        int answer = static_cast<int>(PromptChoice::kReplaceAll);
        if (!replace_all) {
          answer = context.dialogs.VariantPrompt(QuestionText(context, occurrence));
          if (IsPromptChoice(answer)) {
            failed_opens = 0;
          } else if (++failed_opens >= kOpenAttempts) {
            answer = static_cast<int>(PromptChoice::kCancel);
          }
          state.last_answer = static_cast<PromptChoice>(answer);
        }
        switch (static_cast<PromptChoice>(answer)) {
          case PromptChoice::kReplaceAll:
          case PromptChoice::kConvert:
            out.append(text.substr(q, p - q));
            out.append(pattern.to());
            q = p + n;
            break;
          case PromptChoice::kSkip:
            if (x == std::string_view::npos) {
              out.append(text.substr(q));
              q = text.size();
            } else {
              out.append(text.substr(q, x - q));
              out.append(pattern.to());
              q = x + n;
            }
            break;
          case PromptChoice::kCancel:
            return PassResult::kCancelled;
          default:
            break;  // the question did not open: the same occurrence is asked about again
        }
      }
    }
    ++steps;
  }
  if (q < text.size()) out.append(text.substr(q));
  return PassResult::kDone;
}

}  // namespace zandrel
