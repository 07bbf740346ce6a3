#include "engine/substitute_text.h"

#include "engine/find_bytes.h"
#include "engine/substitution_pass.h"

namespace zandrel {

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

std::size_t Pattern::FindExact(std::string_view text, std::size_t pos) const {
  return FindBytes(text, from_, pos);
}

PassResult SubstituteText(const Pattern& pattern, std::string_view text, VariantState& state,
                          int& steps, const PassContext& context, std::string& out) {
  return pass_detail::RunPass(pattern, text, state, steps, context, out);
}

}  // namespace zandrel
