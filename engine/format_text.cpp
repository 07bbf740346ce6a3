/*
 * Fills a format from left to right; places left without an argument stay as written, extra
 * arguments are ignored, and "%%" is no escape.
 */
#include "engine/format_text.h"

namespace zandrel {

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  std::size_t i = 0;
  while (i < format.size()) {
    if (format[i] == '%' && i + 1 < format.size() &&
        (format[i + 1] == 's' || format[i + 1] == 'd') && arg != args.end()) {
      out.append(*arg++);
      i += 2;
    } else {
      out += format[i++];
    }
  }
  return out;
}

}  // namespace zandrel
