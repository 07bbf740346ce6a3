#pragma once

#include <cstdio>
#include <string_view>

namespace zandrel {

// Writes `bytes` (text in the system code page) to `stream`: as they are to a file or a pipe; on
// a Windows console as the characters they spell, whatever the console's own code page.
void WriteText(std::FILE* stream, std::string_view bytes);

}  // namespace zandrel
