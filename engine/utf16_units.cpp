/*
 * Maps and classifies UTF-16 text in its stored byte order: each unit is swapped to its value for
 * the test, and changed letters are swapped back, so results can be compared with file text
 * directly.
 */
#include "engine/utf16_units.h"

namespace zandrel {

std::u16string StoredUnits(std::u16string_view units, bool swapped) {
  std::u16string out(units);
  if (swapped) {
    for (char16_t& unit : out) unit = SwapUnit(unit);
  }
  return out;
}

std::u16string UpperUnits(std::u16string_view stored, bool swapped) {
  std::u16string out(stored);
  for (char16_t& unit : out) {
    const char16_t value = StoredUnit(unit, swapped);
    // Swapped 'a' is stored as 0x6100: its value 0x0061 becomes 0x0041, stored as 0x4100.
    if (value >= u'a' && value <= u'z') unit = StoredUnit(value - 0x20, swapped);
  }
  return out;
}

std::u16string LowerUnits(std::u16string_view stored, bool swapped) {
  std::u16string out(stored);
  for (char16_t& unit : out) {
    const char16_t value = StoredUnit(unit, swapped);
    if (value >= u'A' && value <= u'Z') unit = StoredUnit(value + 0x20, swapped);
  }
  return out;
}

CaseClass ClassifyUnits(std::u16string_view stored, bool swapped) {
  int flags = 0;
  for (char16_t unit : stored) {
    const char16_t value = StoredUnit(unit, swapped);
    if (value >= u'a' && value <= u'z') flags |= 1;
    if (value >= u'A' && value <= u'Z') flags |= 2;
  }
  // The cast relies on CaseClass numbering: 0 no letters, 1 lower only, 2 upper only, 3 both.
  return static_cast<CaseClass>(flags);
}

}  // namespace zandrel
