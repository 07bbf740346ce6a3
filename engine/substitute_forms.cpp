// The pass over the forms of `from`, for bytes and UTF-16, apart from the one-pattern passes so
// that their code stays as it is.
#include "engine/substitute_text.h"
#include "engine/substitute_utf16.h"
#include "engine/substitution_pass.h"

namespace zandrel {

std::vector<Pattern> FormPatterns(const Pattern& pattern, FormsRule rule) {
  std::vector<Pattern> patterns;
  for (const NameForm& form :
       NameFormsOf(pattern.to(), pattern.from(), rule, pattern.code_page())) {
    patterns.emplace_back(form.to, form.from, pattern.code_page());
    patterns.back().ShowLike(pattern);
  }
  return patterns;
}

PassResult SubstituteForms(std::span<const Pattern> patterns, std::string_view text,
                           std::span<VariantState> states, int& steps, long* counts,
                           const PassContext& context, std::string& out) {
  return pass_detail::RunFormsPass<Pattern>({patterns, states, counts}, text, steps, context, out);
}

std::vector<Utf16Pattern> FormPatterns(const Utf16Pattern& pattern, FormsRule rule) {
  std::vector<Utf16Pattern> patterns;
  for (const NameForm& form :
       NameFormsOf(pattern.to_bytes(), pattern.from_bytes(), rule, pattern.code_page())) {
    StatusOr<Utf16Pattern> made =
        MakeUtf16Pattern(form.to, form.from, pattern.code_page(), pattern.order());
    if (!made) return {pattern};
    patterns.push_back(std::move(*made));
  }
  return patterns;
}

}  // namespace zandrel
