#pragma once

#include <string>
#include <string_view>

namespace zandrel {

// `path` in the form that the wide file calls take at any length: "\\?\C:\…" for a drive path,
// "\\?\UNC\server\share\…" for a share; '/' read as '\'. A relative path, or one with "." or ".."
// components, is made absolute against the current folder first.
std::wstring ExtendedPath(std::wstring_view path);

}  // namespace zandrel
