#pragma once

#include <QFont>
#include <string_view>

#include "ui/shell/dialog_units.h"

namespace zandrel::shell::qt {

// The dialog font `family` at `points` on a 96-dpi screen, requested by name; `fallback` where
// the system has no font of that name.
QFont DialogFont(std::string_view family, int points, std::string_view fallback);

// The dialog base units of `font`, as the system's dialog manager measures them.
BaseUnits BaseUnitsOf(const QFont& font);

}  // namespace zandrel::shell::qt
