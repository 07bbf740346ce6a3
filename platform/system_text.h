#pragma once

#include <string_view>

namespace zandrel {

// `utf8`, one of the program's own texts, in the system code page: converted once, on the first
// call, and kept for the life of the process. On POSIX the texts stay UTF-8 as they are.
std::string_view SystemText(std::string_view utf8);

}  // namespace zandrel
