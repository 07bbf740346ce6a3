#pragma once

#include <string>
#include <string_view>

#include "platform/system_text.h"

namespace zandrel::testing {

// `utf8`, a string literal of one of the program's texts, as the program writes it: in the system
// code page on Windows (see SystemText), the literal itself, byte for byte, on POSIX.
inline std::string ProgramText(std::string_view utf8) {
#ifdef _WIN32
  return std::string(SystemText(utf8));
#else
  return std::string(utf8);
#endif
}

}  // namespace zandrel::testing
