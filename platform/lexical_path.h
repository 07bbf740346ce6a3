#pragma once

#include <string>
#include <string_view>

namespace zandrel {

// `path` made absolute against `current_folder` (itself absolute) and lexically normal: no "."
// or ".." components, no repeated or trailing '/' (but for the root itself). Links are not
// resolved; bytes are kept as they are.
std::string AbsoluteNormalPath(std::string_view path, std::string_view current_folder);

}  // namespace zandrel
