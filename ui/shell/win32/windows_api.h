#pragma once

// The system's headers, without the macros that would rename the shell's own CreateDialog and
// MessageBox.
#include <windows.h>
// commctrl.h and shellapi.h need windows.h first.
#include <commctrl.h>
#include <shellapi.h>

#undef CreateDialog
#undef MessageBox
