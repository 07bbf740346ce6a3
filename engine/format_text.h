#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zandrel {

// Puts `args` in order into the "%s" and "%d" places of `format` (the caller spells numbers);
// text inserted is never scanned for places.
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args);

}  // namespace zandrel
