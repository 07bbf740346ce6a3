/*
 * Builds the list of spellings to replace, changing `from` and `to` in step so that each form has
 * its own replacement.
 */
#include "engine/name_forms.h"

#include <algorithm>

namespace zandrel {
namespace {

// `text` with each separator replaced by `with`, or dropped when `with` is empty.
std::string Respelled(std::string_view text, std::string_view with, const CodePage& code_page) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A lead byte that ends the text has no partner and is copied alone.
    if (code_page.IsLead(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
      out += c;
      out += text[++i];  // a trail byte is never a separator
    } else if (IsNameSeparator(c)) {
      out += with;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::vector<NameForm> NameFormsOf(std::string_view to, std::string_view from, FormsRule rule,
                                  const CodePage& code_page) {
  std::vector<NameForm> forms{{std::string(from), std::string(to)}};
  if (rule == FormsRule::kAsTyped) return forms;
  // Two spellings besides the typed one make kMaxForms, which sizes FormTally's counters; a
  // further one must raise it.
  for (const std::string_view with : {std::string_view(), std::string_view("_")}) {
    NameForm form{Respelled(from, with, code_page), Respelled(to, with, code_page)};
    // Only `from` is compared: "foo_bar" gives itself and "foobar", and its '_' form is dropped as
    // a repeat.
    const bool known = std::any_of(forms.begin(), forms.end(),
                                   [&](const NameForm& f) { return f.from == form.from; });
    if (!form.from.empty() && !known) forms.push_back(std::move(form));
  }
  return forms;
}

}  // namespace zandrel
