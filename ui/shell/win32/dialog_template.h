#pragma once

#include <cstdint>
#include <vector>

#include "ui/shell/templates.h"

namespace zandrel::shell::win32 {

// The window styles and extended styles of a dialog template, as the system numbers them. The
// window is built hidden: the modal loop shows it once it is initialised.
std::uint32_t DialogStyleOf(WindowStyle style);
std::uint32_t DialogExStyleOf(WindowStyle style);
// The window style of a control of the template.
std::uint32_t ControlStyleOf(const ControlTemplate& control);

// The system's in-memory dialog template (DLGTEMPLATEEX and its items) for `dialog`, DWORD-aligned
// as the dialog manager reads it. The menu bar is not named: the window gets it once built.
std::vector<std::uint16_t> BuildDialogTemplate(const DialogTemplate& dialog);

}  // namespace zandrel::shell::win32
