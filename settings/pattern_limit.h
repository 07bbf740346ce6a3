#pragma once

#include <cstddef>

namespace zandrel {

// Most patterns one file of patterns gives (a .gitignore, an --exclude-from file, the desktop
// program's [Options]); the ones past them are not taken.
inline constexpr std::size_t kMaxPatternsPerFile = 100000;

}  // namespace zandrel
