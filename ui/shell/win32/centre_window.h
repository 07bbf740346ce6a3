#pragma once

#include "ui/shell/win32/windows_api.h"

namespace zandrel::shell::win32 {

// Moves `window` so that its centre is its owner's, `owner` (nothing when null or hidden), kept
// inside the work area of the owner's monitor, and above the owner.
void CentreOverOwner(HWND window, HWND owner);

}  // namespace zandrel::shell::win32
