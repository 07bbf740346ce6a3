#pragma once

#include <cstdio>
#include <string>

namespace zandrel {

// Whether `file` is open on a terminal, as the C runtime's isatty answers 1 (the Windows
// runtime's other nonzero answer for a console reads as no terminal).
bool IsTerminal(std::FILE* file);

// The running executable's path, in the system code page; "" when the system cannot tell.
std::string ExecutablePath();

}  // namespace zandrel
