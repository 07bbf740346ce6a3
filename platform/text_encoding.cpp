#include "platform/text_encoding.h"

#include <cstdint>

namespace zandrel {

std::optional<std::u16string> DecodeText(std::string_view bytes, const CodePage& code_page) {
  if (code_page.is_utf8()) return DecodeUtf8(bytes);
  return DecodeCodePage(bytes, code_page.number());
}

std::optional<std::string> EncodeText(std::u16string_view units, const CodePage& code_page) {
  if (code_page.is_utf8()) return EncodeUtf8(units);
  return EncodeCodePage(units, code_page.number());
}

std::optional<std::u16string> DecodeUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    // The sequence's length, the bits of its lead byte and the least value it may spell.
    std::size_t length;
    std::uint32_t value, least;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, value = lead & 0x07, least = 0x10000;
    } else {
      return std::nullopt;
    }
    if (bytes.size() - i < length) return std::nullopt;
    for (std::size_t j = 1; j < length; ++j) {
      const auto trail = static_cast<unsigned char>(bytes[i + j]);
      if ((trail & 0xC0) != 0x80) return std::nullopt;
      value = value << 6 | (trail & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return std::nullopt;
    }
    if (value >= 0x10000) {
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
    std::uint32_t value = units[i];
    if (value >= 0xD800 && value <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      value = 0x10000 + ((value - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (value >= 0xD800 && value <= 0xDFFF) {
      return std::nullopt;
    }
    if (value < 0x80) {
      out += static_cast<char>(value);
    } else if (value < 0x800) {
      out += static_cast<char>(0xC0 | value >> 6);
      out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
      out += static_cast<char>(0xE0 | value >> 12);
      out += static_cast<char>(0x80 | (value >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | value >> 18);
      out += static_cast<char>(0x80 | (value >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (value >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (value & 0x3F));
    }
  }
  return out;
}

}  // namespace zandrel
