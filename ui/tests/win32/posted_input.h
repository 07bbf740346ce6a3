#pragma once

#include <string>
#include <vector>

#include "ui/shell/win32/windows_api.h"

namespace zandrel::ui::wintest {

// Posts WM_DROPFILES with `paths` to `window` at `point` in its client area, as a drop from
// another window of this process gives it.
void PostDrop(HWND window, POINT point, const std::vector<std::wstring>& paths);
// The centre of `control` in the client coordinates of its dialog.
POINT CentreOf(HWND control);

}  // namespace zandrel::ui::wintest
