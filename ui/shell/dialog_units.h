#pragma once

#include <string_view>

namespace zandrel::shell {

// a × b / c rounded half away from zero, as the system's MulDiv; -1 when c is 0.
int MulDiv(int a, int b, int c);

// The dialog base units of a font, in pixels.
struct BaseUnits {
  int x;  // the average width of the 52 ASCII letters, rounded
  int y;  // the font's height
};

// Base units from the summed advance width of "A".."Z" and "a".."z" and the font height.
BaseUnits BaseUnitsOf(int letters_width, int height);

// The 52 letters whose average width is the horizontal base unit.
inline constexpr std::string_view kBaseUnitLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

struct PixelRect {
  int x, y, width, height;
  bool operator==(const PixelRect&) const = default;
};

// A rectangle in dialog units converted to pixels: x = dlu × base_x / 4, y = dlu × base_y / 8.
PixelRect ToPixels(BaseUnits units, int x, int y, int cx, int cy);

// The pixel size of the font for `points` on a screen of `dpi` dots an inch.
inline int FontPixelSize(int points, int dpi) { return MulDiv(points, dpi, 72); }

}  // namespace zandrel::shell
