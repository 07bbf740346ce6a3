/*
 * Converts dialog-box measurements to pixels in integer arithmetic: BaseUnitsOf reduces a font's
 * measurements to base units, and ToPixels scales a rectangle by them through MulDiv.
 */
#include "ui/shell/dialog_units.h"

#include <cstdint>
#include <cstdlib>

namespace zandrel::shell {

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const bool negative = (product < 0) != (c < 0);
  const std::int64_t magnitude = std::llabs(product);
  const std::int64_t divisor = std::llabs(static_cast<std::int64_t>(c));
  // Half the divisor is added before the division: 42 / 4 gives (42 + 2) / 4 = 11, and -42 gives
  // -11.
  const std::int64_t rounded = (magnitude + divisor / 2) / divisor;
  return static_cast<int>(negative ? -rounded : rounded);
}

BaseUnits BaseUnitsOf(int letters_width, int height) {
  // The system takes the extent of the 52 letters, divides by 26 and halves with rounding.
  return {(letters_width / 26 + 1) / 2, height};
}

PixelRect ToPixels(BaseUnits units, int x, int y, int cx, int cy) {
  return {MulDiv(x, units.x, 4), MulDiv(y, units.y, 8), MulDiv(cx, units.x, 4),
          MulDiv(cy, units.y, 8)};
}

}  // namespace zandrel::shell
