#pragma once

// Helpers of the UTF-16 tests: text spelled in UTF-8 in the test, as UTF-16 units and bytes.

#include <string>
#include <string_view>

#include "engine/utf16_units.h"
#include "platform/text_encoding.h"

namespace zandrel::testing {

// The UTF-16 units of UTF-8 text, which must be valid.
inline std::u16string Units(std::string_view utf8) { return DecodeUtf8(utf8).value(); }

// UTF-8 of units that must be well-formed UTF-16.
inline std::string Utf8(std::u16string_view units) { return EncodeUtf8(units).value(); }

// The bytes of `units` in `order`, after a byte-order mark when `mark`.
inline std::string Utf16Bytes(std::u16string_view units, ByteOrder order, bool mark = true) {
  std::string bytes;
  auto put = [&](char16_t unit) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += order == ByteOrder::kLittle ? low : high;
    bytes += order == ByteOrder::kLittle ? high : low;
  };
  if (mark) put(0xFEFF);
  for (char16_t unit : units) put(unit);
  return bytes;
}

// The units of `bytes` in `order` (an odd last byte is left out).
inline std::u16string UnitsOfBytes(std::string_view bytes, ByteOrder order) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(order == ByteOrder::kLittle ? (b << 8 | a) : (a << 8 | b));
  }
  return units;
}

}  // namespace zandrel::testing
