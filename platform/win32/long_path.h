#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zandrel {

// `path` in the form that the wide file calls take at any length: "\\?\C:\…" for a drive path,
// "\\?\UNC\server\share\…" for a share; '/' read as '\'. A relative path, or one with "." or ".."
// components, is made absolute against the current folder first.
std::wstring ExtendedPath(std::wstring_view path);

// Why Windows would not let a file or folder be named `name` (one component), though the
// extended form would create it: a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with a
// superscript digit; any case, any extension) or a name that ends in a dot or a space. nullopt
// for any other name.
std::optional<std::string_view> ReservedNameReason(std::wstring_view name);

}  // namespace zandrel
