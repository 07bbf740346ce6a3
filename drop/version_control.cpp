/*
 * Compares the whole name, case included, with five fixed ones, so ".GIT" or ".gitignore" does not
 * match.
 */
#include "drop/version_control.h"

namespace zandrel {

bool IsVersionControlName(std::string_view name) {
  for (const std::string_view vcs : {".git", ".svn", ".hg", ".bzr", "CVS"}) {
    if (name == vcs) return true;
  }
  return false;
}

}  // namespace zandrel
