#pragma once

#include <string_view>

namespace zandrel {

// True when `name` is the folder (or, for ".git", the link file) a version control system keeps
// its history in: .git, .svn, .hg, .bzr or CVS. A mirror copies such a folder whole, as it is.
bool IsVersionControlName(std::string_view name);

}  // namespace zandrel
