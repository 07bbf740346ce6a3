#pragma once

#include <string>
#include <vector>

#include "platform/status.h"

namespace zandrel {

// Each of `paths` made absolute against the current folder (on Windows, the current folder of
// the drive it names) and lexically normal: no "." or ".." components, no trailing separator but
// a root's; links are not resolved. A failure, with the system's reason, when the current
// folder cannot be told or a path cannot be spelled in the system code page.
StatusOr<std::vector<std::string>> AbsolutePaths(std::vector<std::string> paths);

}  // namespace zandrel
