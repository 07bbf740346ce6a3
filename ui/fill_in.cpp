/*
 * Fills marks in a single pass, so a "%s" inside an inserted path is kept as text.
 */
#include "ui/fill_in.h"

namespace zandrel::ui {

std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string text;
  auto next = values.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // "%d: %s" with the one value "3" gives "3: %s".
    if (pattern[i] == '%' && i + 1 < pattern.size() &&
        (pattern[i + 1] == 'd' || pattern[i + 1] == 's') && next != values.end()) {
      text += *next++;
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

}  // namespace zandrel::ui
