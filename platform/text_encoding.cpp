/*
 * Converts text between bytes and UTF-16, with UTF-8 done here and other code pages passed on. The
 * UTF-8 paths are strict: one malformed sequence or lone surrogate makes the whole result nullopt.
 * DecodeUtf8() has Utf8SequenceLength() check each sequence before it takes the bits out.
 */
#include "platform/text_encoding.h"

namespace zandrel {

std::optional<std::u16string> DecodeText(std::string_view bytes, const CodePage& code_page) {
  if (code_page.is_utf8()) return DecodeUtf8(bytes);
  return DecodeCodePage(bytes, code_page.number());
}

std::optional<std::string> EncodeText(std::u16string_view units, const CodePage& code_page) {
  if (code_page.is_utf8()) return EncodeUtf8(units);
  return EncodeCodePage(units, code_page.number());
}

// Gives 0 for a malformed or cut-off sequence; `at` must be inside `bytes`. E2 82 AC gives 3, E2
// 82 at the end gives 0.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  // The sequence's length and the range of its second byte, which rules out overlong forms,
  // surrogates and values past U+10FFFF.
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The length is tested first, so the second byte is not read past the end.
  if (bytes.size() - at < length || byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Does not check `code`: surrogates must be sorted out before, as EncodeUtf8() does. 0x20AC
// becomes E2 82 AC.
void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::optional<std::u16string> DecodeUtf8(std::string_view bytes) {
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  std::u16string out;
  // Enough for any input: a sequence of 1 to 3 bytes gives one unit, one of 4 gives two.
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) return std::nullopt;
    char32_t value = static_cast<unsigned char>(bytes[i]) & kLeadBits[length];
    for (std::size_t k = 1; k < length; ++k) value = value << 6 | (bytes[i + k] & 0x3F);
    if (value >= 0x10000) {
      // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200, give
      // DE00.
      value -= 0x10000;
      out += static_cast<char16_t>(0xD800 | value >> 10);
      out += static_cast<char16_t>(0xDC00 | (value & 0x3FF));
    } else {
      out += static_cast<char16_t>(value);
    }
    i += length;
  }
  return out;
}

std::optional<std::string> EncodeUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t value = units[i];
    if (value >= 0xD800 && value <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // The ++i takes the second unit of the pair, so the loop does not meet it again as a lone
      // surrogate.
      value = 0x10000 + ((value - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (value >= 0xD800 && value <= 0xDFFF) {
      return std::nullopt;
    }
    AppendUtf8(value, out);
  }
  return out;
}

}  // namespace zandrel
