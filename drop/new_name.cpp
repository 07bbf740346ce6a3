/*
 * Refuses names that stand for no entry, folds case for comparing and looks for separators, the
 * last two by the code page's characters.
 */
#include "drop/new_name.h"

#include "drop/messages.h"

namespace zandrel {

std::string_view NewNameRefusal(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return drop_text::kNoNameReason;
  return {};
}

std::string FoldedName(std::string_view name, const PathRules& rules) {
  std::string folded(name);
  if (!rules.names_ignore_case) return folded;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(folded[i]);
    // Where 0x83 is a lead byte, 83 41 stays as it is, while a lone 41 becomes 61.
    if (IsLeadByte(rules.code_page, c)) {
      ++i;  // its trail byte is no letter
    } else if (c >= 'A' && c <= 'Z') {
      folded[i] = static_cast<char>(c + ('a' - 'A'));
    }
  }
  return folded;
}

bool HoldsSeparator(std::string_view text, const PathRules& rules) {
  // A trail byte can equal a separator, as 5C does in Shift-JIS, so the search needs the code
  // page.
  return FindLastChar(text, '/', rules.code_page) != std::string_view::npos ||
         FindLastChar(text, rules.separator, rules.code_page) != std::string_view::npos;
}

}  // namespace zandrel
