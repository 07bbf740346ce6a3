/*
 * Rewrites one name in memory as if replace-all were answered: a single pattern goes through
 * SubstituteText, a set of forms through SubstituteForms, and a pass that does not finish gives
 * -1.
 */
#include "engine/convert_name.h"

#include <array>
#include <vector>

#include "engine/substitute_text.h"

namespace zandrel {

int ConvertName(UserDialogs& dialogs, std::string_view text, std::string_view to,
                std::string_view from, std::string& result, const CodePage& code_page,
                const FormsChoice& forms, TitleCase title) {
  Pattern pattern(to, from, code_page);
  PassContext context(dialogs);
  context.title = title;
  int steps = 0;
  std::string converted;
  if (forms.rule == FormsRule::kAsTyped) {
    VariantState state = VariantState::ReplaceAll();
    if (SubstituteText(pattern, text, state, steps, context, converted) != PassResult::kDone) {
      return -1;
    }
  } else {
    const std::vector<Pattern> patterns = FormPatterns(pattern, forms.rule);
    std::vector<VariantState> states(patterns.size(), VariantState::ReplaceAll());
    // Index k means the same form in patterns, states and counts, so kMaxForms must cover
    // patterns.size().
    std::array<long, kMaxForms> counts{};
    if (SubstituteForms(patterns, text, states, steps, counts.data(), context, converted) !=
        PassResult::kDone) {
      return -1;
    }
    // Counted only after a finished pass, so an aborted name adds nothing.
    if (forms.tally != nullptr) {
      for (std::size_t k = 0; k < patterns.size(); ++k)
        forms.tally->Add(k, counts[k], FormPlace::kName);
    }
  }
  // Assigned only on success; until here `text` may even view `result`.
  result = std::move(converted);
  return 0;
}

}  // namespace zandrel
