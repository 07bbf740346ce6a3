#pragma once

#include <cstdio>

namespace zandrel::testing {

// A new, empty file open for reading and writing, which goes when it is closed (for what a
// program in this process writes to its standard streams); throws when none can be made.
std::FILE* ScratchFile();

}  // namespace zandrel::testing
