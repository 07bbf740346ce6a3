#include "drop/remove_created.h"

#include <set>

namespace zandrel {

std::vector<CreatedEntry> DistinctCreated(const std::vector<CreatedEntry>& created) {
  std::vector<CreatedEntry> distinct;
  std::set<std::string> seen;
  for (const CreatedEntry& entry : created) {
    if (seen.insert(entry.path).second) distinct.push_back(entry);
  }
  return distinct;
}

std::vector<RemovalStep> RemoveCreated(FileSystem& fs, const std::vector<CreatedEntry>& created) {
  const std::vector<CreatedEntry> distinct = DistinctCreated(created);
  std::vector<RemovalStep> steps;
  steps.reserve(distinct.size());
  for (auto it = distinct.rbegin(); it != distinct.rend(); ++it) {
    RemovalStep step{*it, RemovalResult::kRemoved, {}};
    const auto now = fs.QueryEntry(it->path);
    if (!now || now->id != it->id || (now->kind == EntryKind::kFolder) != it->folder) {
      step.result = RemovalResult::kKept;
    } else if (Status gone = it->folder ? fs.RemoveFolder(it->path) : fs.Remove(it->path);
               !gone.ok()) {
      step.result = RemovalResult::kFailed;
      step.failure = std::move(gone);
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

}  // namespace zandrel
