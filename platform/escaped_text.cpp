#include "platform/escaped_text.h"

namespace zandrel {
namespace {

bool IsControl(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

void AppendEscaped(std::string& out, char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const unsigned char u = static_cast<unsigned char>(c);
  out += "\\x";
  out += kHex[u >> 4];
  out += kHex[u & 0xF];
}

std::string Escaped(std::string_view text, bool keep_line_ends) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!IsControl(c)) {
      out += c;
    } else if (keep_line_ends && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\r\n";
      ++i;
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

}  // namespace

std::string EscapeControlBytes(std::string_view text) { return Escaped(text, false); }

std::string EscapeControlBytesKeepingLineEnds(std::string_view text) { return Escaped(text, true); }

}  // namespace zandrel
