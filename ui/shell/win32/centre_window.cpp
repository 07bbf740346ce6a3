/*
 * Places a window over the middle of its owner, working from their screen rectangles and keeping
 * its size and the current activation.
 */
#include "ui/shell/win32/centre_window.h"

#include <algorithm>

namespace zandrel::shell::win32 {

void CentreOverOwner(HWND window, HWND owner) {
  if (window == nullptr || owner == nullptr || !::IsWindowVisible(owner)) return;
  RECT over{}, own{};
  if (!::GetWindowRect(owner, &over) || !::GetWindowRect(window, &own)) return;
  const LONG width = own.right - own.left, height = own.bottom - own.top;
  // An owner from 100 to 500 and a window 200 wide give 100 + (400 - 200) / 2 = 200.
  LONG left = over.left + ((over.right - over.left) - width) / 2;
  LONG top = over.top + ((over.bottom - over.top) - height) / 2;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (::GetMonitorInfoW(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& work = monitor.rcWork;
    // std::clamp needs its low bound not above its high one, hence the max: a window wider than
    // the work area starts at its left edge.
    left = std::clamp(left, work.left, std::max(work.left, work.right - width));
    top = std::clamp(top, work.top, std::max(work.top, work.bottom - height));
  }
  ::SetWindowPos(window, HWND_TOP, left, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace zandrel::shell::win32
