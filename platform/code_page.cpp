#include "platform/code_page.h"

namespace zandrel {

bool StartsCharacter(std::string_view text, std::size_t at, const CodePage& code_page,
                     std::size_t floor) {
  std::size_t run = 0;
  while (at - run > floor && code_page.IsLead(static_cast<unsigned char>(text[at - run - 1]))) {
    ++run;
  }
  return run % 2 == 0;
}

std::size_t FindLastChar(std::string_view text, char c, const CodePage& code_page) {
  if (!code_page.has_lead_bytes()) return text.rfind(c);
  // Only a `c` that starts a character counts; `c` itself is no lead byte when it is ASCII.
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == c && StartsCharacter(text, i, code_page)) return i;
  }
  return std::string_view::npos;
}

bool EndsWithChar(std::string_view text, char c, const CodePage& code_page) {
  return !text.empty() && text.back() == c &&
         (!code_page.has_lead_bytes() || StartsCharacter(text, text.size() - 1, code_page));
}

}  // namespace zandrel
