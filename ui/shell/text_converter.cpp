#include "ui/shell/text_converter.h"

namespace zandrel::shell {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at `i`, or 0 when the byte there starts none.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

class Utf8TextConverter final : public TextConverter {
 public:
  std::string ToUtf8(std::string_view bytes) const override {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
      const std::size_t length = SequenceLength(bytes, i);
      if (length == 0) {
        out += kReplacement;
        ++i;
      } else {
        out.append(bytes.substr(i, length));
        i += length;
      }
    }
    return out;
  }
  std::string FromUtf8(std::string_view text) const override { return std::string(text); }
  bool IsWhole(std::string_view bytes) const override {
    for (std::size_t i = 0; i < bytes.size();) {
      const std::size_t length = SequenceLength(bytes, i);
      if (length == 0) return false;
      i += length;
    }
    return true;
  }
};

}  // namespace

const TextConverter& Utf8Converter() {
  static const Utf8TextConverter converter;
  return converter;
}

}  // namespace zandrel::shell
