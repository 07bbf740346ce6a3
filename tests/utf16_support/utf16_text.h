#pragma once

// Helpers of the UTF-16 tests: text spelled in UTF-8 in the test, as UTF-16 units and bytes.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/utf16_units.h"
#include "platform/file_system.h"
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

// A file read from memory in pieces of the sizes given in turn (odd ones split units).
class PiecewiseInputFile final : public InputFile {
 public:
  PiecewiseInputFile(std::string_view bytes, std::vector<std::size_t> piece_sizes)
      : bytes_(bytes), sizes_(std::move(piece_sizes)) {}
  StatusOr<std::size_t> Read(char* buffer, std::size_t size) override {
    std::size_t n = std::min(size, bytes_.size() - pos_);
    if (!sizes_.empty()) n = std::min(n, sizes_[reads_++ % sizes_.size()]);
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  unsigned Permissions() const override { return 0644; }

 private:
  std::string_view bytes_;
  std::vector<std::size_t> sizes_;  // each a piece's size, in turn; empty: as much as asked
  std::size_t pos_ = 0;
  std::size_t reads_ = 0;
};

// A file written to a string.
class StringOutputFile final : public OutputFile {
 public:
  Status Write(std::string_view bytes) override {
    text.append(bytes);
    return Status::Ok();
  }
  Status Close() override { return Status::Ok(); }
  std::string text;
};

}  // namespace zandrel::testing
