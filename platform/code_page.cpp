#include "platform/code_page.h"

namespace zandrel {

std::size_t FindLastChar(std::string_view text, char c, CodePage code_page) {
  if (code_page != CodePage::kShiftJis) return text.rfind(c);
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsLeadByte(code_page, static_cast<unsigned char>(text[i]))) {
      ++i;  // the trail byte belongs to this character
    } else if (text[i] == c) {
      found = i;
    }
  }
  return found;
}

}  // namespace zandrel
