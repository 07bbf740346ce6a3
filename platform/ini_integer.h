#pragma once

#include <optional>
#include <string_view>

namespace zandrel {

// `text` read as an integer the way settings files are: blanks, an optional sign, then decimal
// digits or "0x" (either case) and hexadecimal digits; what follows the digits is ignored and a
// value beyond the int range saturates. nullopt when no digit follows the sign.
std::optional<int> ParseIniInteger(std::string_view text);

}  // namespace zandrel
