/*
 * Makes Windows icons and menus from the program's built-in resources. An icon image goes from XPM
 * text to a flat pixel array in PixelsOf, and IconOf turns that array into a colour bitmap and a
 * transparency mask. Menus are built recursively, a drop-down being filled before it is attached
 * to its parent.
 */
#include "ui/shell/win32/images.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "ui/shell/win32/code_page_converter.h"

namespace zandrel::shell::win32 {

std::vector<std::uint32_t> PixelsOf(const IconImage& image) {
  if (image.xpm.empty()) return {};
  int width = 0, height = 0, colours = 0, per_pixel = 0;
  // The rows must cover the header, the colours and the picture: a 16 by 16 image with 4 colours
  // needs 1 + 4 + 16 = 21.
  if (std::sscanf(image.xpm[0], "%d %d %d %d", &width, &height, &colours, &per_pixel) != 4 ||
      width <= 0 || height <= 0 || per_pixel <= 0 ||
      image.xpm.size() < static_cast<std::size_t>(1 + colours + height)) {
    return {};
  }
  std::map<std::string, std::uint32_t> palette;
  for (int i = 0; i < colours; ++i) {
    const std::string line = image.xpm[1 + i];
    if (line.size() < static_cast<std::size_t>(per_pixel)) return {};
    const std::string key = line.substr(0, per_pixel);
    // The search starts at the key's last character, so that earlier characters of a longer key
    // cannot be taken for the colour mark.
    const std::size_t c = line.find(" c ", static_cast<std::size_t>(per_pixel) - 1);
    if (c == std::string::npos) return {};
    const std::string value = line.substr(c + 3);
    unsigned rgb = 0;
    // "X c #FF8000" has the mark at 1 and its value from 4 on, which becomes 0xFFFF8000.
    if (value.size() == 7 && value[0] == '#' && std::sscanf(value.c_str() + 1, "%x", &rgb) == 1) {
      palette[key] = 0xFF000000u | rgb;
    } else {
      palette[key] = 0;  // None
    }
  }
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const char* row = image.xpm[1 + colours + y];
    if (std::strlen(row) < static_cast<std::size_t>(width * per_pixel)) return {};
    for (int x = 0; x < width; ++x) {
      // A pixel is per_pixel characters wide, so pixel x starts at x * per_pixel; a key missing
      // from the palette fails the image.
      const auto found = palette.find(std::string(row + x * per_pixel, per_pixel));
      if (found == palette.end()) return {};
      pixels.push_back(found->second);
    }
  }
  return pixels;
}

HICON IconOf(const IconImage& image) {
  const std::vector<std::uint32_t> pixels = PixelsOf(image);
  const int size = image.size;
  // The loops below index size * size pixels, so a picture with another count, or one that could
  // not be read, is refused here.
  if (pixels.size() != static_cast<std::size_t>(size) * size) return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP colour = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  if (colour == nullptr) return nullptr;
  // The mask: one bit a pixel, rows padded to 16 bits; set where the picture is transparent.
  const int stride = ((size + 15) / 16) * 2;
  // For size 20 the stride is ((20 + 15) / 16) * 2 = 4 bytes, though 20 bits would fit in 3.
  std::vector<BYTE> mask(static_cast<std::size_t>(stride) * size, 0);
  auto* out = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * size + x];
      out[static_cast<std::size_t>(y) * size + x] = pixel;
      // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1 of its row.
      if ((pixel >> 24) == 0) mask[static_cast<std::size_t>(y) * stride + x / 8] |= 0x80 >> (x % 8);
    }
  }
  HBITMAP mono = ::CreateBitmap(size, size, 1, 1, mask.data());
  ICONINFO icon{};
  icon.fIcon = TRUE;
  icon.hbmMask = mono;
  icon.hbmColor = colour;
  // The system copies both bitmaps into the icon, so they are deleted here whether or not it was
  // made.
  HICON handle = ::CreateIconIndirect(&icon);
  ::DeleteObject(mono);
  ::DeleteObject(colour);
  return handle;
}

// Takes exact sizes only; nothing is scaled.
const IconImage* ImageOf(const IconResource& icon, int size) {
  for (const IconImage& image : icon.images) {
    if (image.size == size) return &image;
  }
  return nullptr;
}

namespace {

void AppendItems(HMENU menu, std::span<const MenuItem> items) {
  for (const MenuItem& item : items) {
    const std::wstring text = WindowTextOf(item.text);
    switch (item.kind) {
      case MenuKind::kCommand:
        ::AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.id), text.c_str());
        break;
      case MenuKind::kSeparator:
        ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        break;
      case MenuKind::kPopup: {
        HMENU popup = ::CreatePopupMenu();
        // Once attached, the drop-down belongs to its parent menu and is destroyed with it. Its
        // handle takes the place of a command id.
        AppendItems(popup, item.items);
        ::AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), text.c_str());
        break;
      }
    }
  }
}

}  // namespace

HMENU MenuOf(const MenuTemplate& menu) {
  HMENU bar = ::CreateMenu();
  if (bar != nullptr) AppendItems(bar, menu.items);
  return bar;
}

}  // namespace zandrel::shell::win32
