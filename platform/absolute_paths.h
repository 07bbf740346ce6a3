#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zandrel {

// Each of `paths` made absolute against the current folder (on Windows, the current folder of
// the drive it names) and lexically normal: no "." or ".." components, no trailing separator but
// a root's; links are not resolved. nullopt, with the system's reason in `reason`, when the
// current folder cannot be told or a path cannot be spelled in the system code page.
std::optional<std::vector<std::string>> AbsolutePaths(std::vector<std::string> paths,
                                                      std::string& reason);

}  // namespace zandrel
