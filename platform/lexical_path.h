#pragma once

#include <string>
#include <string_view>

namespace zandrel {

struct PathRules;

// `path` made absolute against `current_folder` (itself absolute) and lexically normal: no "."
// or ".." components, no repeated or trailing '/' (but for the root itself). Links are not
// resolved; bytes are kept as they are.
std::string AbsoluteNormalPath(std::string_view path, std::string_view current_folder);

// The folder that holds `path`, as a path the system takes for that folder ("/" for "/a",
// "C:\\" for "C:\\a"); empty when `path` holds no separator. The separator is found character
// by character in the code page of `rules`.
std::string FolderOf(std::string_view path, const PathRules& rules);

// The last name of `path`: what follows its last separator, all of `path` when it holds none.
std::string_view NameOf(std::string_view path, const PathRules& rules);

}  // namespace zandrel
