#pragma once

#include <QFont>
#include <string_view>

#include "ui/shell/dialog_units.h"

namespace zandrel::shell::qt {

// The metric-compatible font used where the dialog font is missing.
inline constexpr const char* kFallbackFamily = "IPAPGothic";

// The dialog font `family` at `points` on a 96-dpi screen, requested by name; IPAPGothic where
// the system has no font of that name.
QFont DialogFont(std::string_view family, int points);

// The dialog base units of `font`, as the system's dialog manager measures them.
BaseUnits BaseUnitsOf(const QFont& font);

}  // namespace zandrel::shell::qt
