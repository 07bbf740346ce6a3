#pragma once

#include <bit>
#include <string>
#include <string_view>

#include "engine/case_forms.h"

namespace zandrel {

// The byte order of UTF-16 text, as its byte-order mark tells: FF FE little, FE FF big.
enum class ByteOrder {
  kLittle,
  kBig,
};

// Units are kept as the file stores them; `swapped` says that this machine reads them with their
// two bytes the other way round.
constexpr bool IsSwapped(ByteOrder order) {
  return (order == ByteOrder::kBig) != (std::endian::native == std::endian::big);
}

constexpr char16_t SwapUnit(char16_t unit) {
  return static_cast<char16_t>((unit >> 8) | (unit << 8));
}

// The unit `value` as stored in text of that order, and back (the same mapping).
constexpr char16_t StoredUnit(char16_t value, bool swapped) {
  return swapped ? SwapUnit(value) : value;
}

// Every unit of `units` swapped when `swapped`.
std::u16string StoredUnits(std::u16string_view units, bool swapped);

// ASCII case mapping of stored units: a unit is a letter when its value is one of A-Z, a-z.
std::u16string UpperUnits(std::u16string_view stored, bool swapped);
std::u16string LowerUnits(std::u16string_view stored, bool swapped);

// Case class of an occurrence of stored units, by the ASCII letters among them.
CaseClass ClassifyUnits(std::u16string_view stored, bool swapped);

constexpr bool IsLetterValue(char16_t value) {
  return (value >= u'A' && value <= u'Z') || (value >= u'a' && value <= u'z');
}

}  // namespace zandrel
