#pragma once

#include <string>
#include <vector>

#include "drop/drop_events.h"
#include "drop/exclude_rules.h"
#include "platform/file_system.h"

namespace zandrel {

// When `entries`, the listing of `folder` in the tree of the dropped folder `root`, hold a file
// ".gitignore", adds its patterns to `rules` for the paths below `folder`, as git reads them. A
// file that cannot be read, or is larger than a settings file may be, is reported to `host` and
// adds nothing; the patterns past the first kMaxPatternsPerFile are ignored, with one notice.
void LoadGitignore(FileSystem& fs, DropEvents& host, const std::string& root,
                   const std::string& folder, const std::vector<FolderEntry>& entries,
                   ExcludeRules& rules);

}  // namespace zandrel
