/*
 * Gives tests input without a mouse: PostDrop packs paths into the global block a WM_DROPFILES
 * message carries, and CentreOf yields a point within a control to aim at.
 */
#include "ui/tests/win32/posted_input.h"

#include <shlobj.h>

#include <cstring>

namespace zandrel::ui::wintest {

void PostDrop(HWND window, POINT point, const std::vector<std::wstring>& paths) {
  // Starts at one for the extra null that ends the list, then adds a terminator per path: "ab" and
  // "c" need 1 + 3 + 2 = 6 characters. GMEM_ZEROINIT supplies that last null.
  std::size_t chars = 1;
  for (const std::wstring& path : paths) chars += path.size() + 1;
  HGLOBAL memory =
      ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = point;
  drop->fNC = FALSE;
  drop->fWide = TRUE;
  auto* names = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
  for (const std::wstring& path : paths) {
    std::memcpy(names, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    names += path.size() + 1;
  }
  ::GlobalUnlock(memory);
  ::PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

POINT CentreOf(HWND control) {
  RECT box{};
  ::GetWindowRect(control, &box);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&box), 2);
  return {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
}

}  // namespace zandrel::ui::wintest
