/*
 * Builds a fresh DropOptions from the window's options on each call; CZandrelDlg::OnDropFiles
 * converts at every start, so a menu choice made between two drops counts from the next one.
 */
#include "ui/window_drop_options.h"

#include "drop/exclude_rules.h"
#include "drop/file_workers.h"

namespace zandrel::ui {

DropOptions ToDropOptions(const WindowOptions& options) {
  DropOptions drop;
  // A value outside these three leaves drop.unlisted as DropOptions set it.
  switch (options.unlisted) {
    case UnlistedChoice::kSkip:
      drop.unlisted = UnlistedRule::kSkip;
      break;
    case UnlistedChoice::kCopy:
      drop.unlisted = UnlistedRule::kCopy;
      break;
    case UnlistedChoice::kText:
      drop.unlisted = UnlistedRule::kText;
      break;
  }
  if (options.exclude_vcs) AddVersionControlFolders(drop.exclude);
  if (options.exclude_build) AddBuildOutput(drop.exclude);
  for (const std::string& pattern : options.exclude_patterns) drop.exclude.Add(pattern);
  // A code page the system does not know leaves the default.
  if (const std::optional<LegacyText> legacy = ParseLegacyText(options.code_page)) {
    drop.legacy = *legacy;
  }
  drop.jobs = DefaultJobs();
  return drop;
}

}  // namespace zandrel::ui
