/*
 * Adds the .gitignore of one listed folder to the exclusion rules, checking the listing first so
 * that a folder without one causes no read.
 */
#include "drop/gitignore_files.h"

#include <algorithm>

#include "drop/messages.h"
#include "engine/format_text.h"
#include "platform/ini_settings_store.h"

namespace zandrel {

void LoadGitignore(FileSystem& fs, DropEvents& host, const std::string& root,
                   const std::string& folder, const std::vector<FolderEntry>& entries,
                   ExcludeRules& rules) {
  const bool listed = std::any_of(entries.begin(), entries.end(), [](const FolderEntry& entry) {
    return entry.kind == EntryKind::kFile && entry.name == ".gitignore";
  });
  if (!listed) return;
  const char separator = fs.Rules().separator;
  const StatusOr<std::string> text =
      fs.ReadWhole(folder + separator + ".gitignore", kMaxSettingsFileSize);
  if (!text) {
    host.ReportFailure(text.status());
    return;
  }
  // The + 1 skips the separator: root "/a/b" with folder "/a/b/c/d" gives "c/d". The root itself
  // has to be told apart, since substr would start past its end and throw.
  std::string relative = folder.size() > root.size() ? folder.substr(root.size() + 1) : "";
  std::replace(relative.begin(), relative.end(), separator, '/');
  if (rules.AddGitignore(relative, *text) > 0) {
    host.Notice(FormatText(drop_text::kGitignoreCutNotice, {folder + separator + ".gitignore",
                                                            std::to_string(kMaxPatternsPerFile)}));
  }
}

}  // namespace zandrel
