#pragma once

#include <cstdint>
#include <vector>

#include "ui/shell/templates.h"
#include "ui/shell/win32/windows_api.h"

namespace zandrel::shell::win32 {

// The pixels of an XPM image, row by row from the top, as 0xAARRGGBB: "None" is 0 (transparent),
// every other colour opaque. Empty when the image cannot be read.
std::vector<std::uint32_t> PixelsOf(const IconImage& image);

// An icon handle drawn from `image`; the caller destroys it. nullptr when it cannot be made.
HICON IconOf(const IconImage& image);
// The image of `icon` that is `size` pixels wide; nullptr when there is none.
const IconImage* ImageOf(const IconResource& icon, int size);

// A menu bar from `menu`; the window it is set on destroys it.
HMENU MenuOf(const MenuTemplate& menu);

}  // namespace zandrel::shell::win32
