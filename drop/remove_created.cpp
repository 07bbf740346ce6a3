#include "drop/remove_created.h"

#include <set>

#include "platform/lexical_path.h"

namespace zandrel {

std::vector<CreatedEntry> DistinctCreated(const std::vector<CreatedEntry>& created) {
  std::vector<CreatedEntry> distinct;
  std::set<std::string> seen;
  for (const CreatedEntry& entry : created) {
    if (seen.insert(entry.path).second) distinct.push_back(entry);
  }
  return distinct;
}

namespace {

// True when the folder at `path` holds something (a user's file put there since).
bool IsNotEmpty(FileSystem& fs, const std::string& path) {
  const auto listed = fs.ListFolder(path);
  return listed && !listed->empty();
}

// The folder that holds every entry: the parent of the shortest path.
std::string CommonRoot(const std::vector<CreatedEntry>& created, const PathRules& rules) {
  const CreatedEntry* top = nullptr;
  for (const CreatedEntry& entry : created) {
    if (top == nullptr || entry.path.size() < top->path.size()) top = &entry;
  }
  if (top == nullptr) return {};
  return FolderOf(top->path, rules);
}

}  // namespace

std::vector<RemovalStep> RemoveCreated(FileSystem& fs, const std::vector<CreatedEntry>& created,
                                       const RemovalControl& control) {
  const std::vector<CreatedEntry> distinct = DistinctCreated(created);
  // Reached from the folder above them all, never through a link.
  const std::string root = CommonRoot(distinct, fs.Rules());
  if (!root.empty()) (void)fs.HoldOutputRoot(root);
  std::vector<RemovalStep> steps;
  steps.reserve(distinct.size());
  const int total = static_cast<int>(distinct.size());
  for (auto it = distinct.rbegin(); it != distinct.rend(); ++it) {
    if (control.stop != nullptr && control.stop->load()) break;
    RemovalStep step{*it, RemovalResult::kRemoved, {}};
    // A file or link goes only while its identity, size and change time are those it was made
    // with (a link is removed itself, never what it leads to); a folder while it is the one
    // made, and empty.
    const auto now = fs.QueryEntry(it->path);
    const EntryKind kind = it->folder ? EntryKind::kFolder
                           : it->link ? EntryKind::kOther
                                      : EntryKind::kFile;
    const bool unchanged =
        now && now->id == it->id && now->kind == kind &&
        (it->folder || (now->size == it->size && now->change_time == it->change_time));
    if (!unchanged) {
      step.result = RemovalResult::kKept;
    } else if (Status gone = it->folder ? fs.RemoveFolder(it->path) : fs.Remove(it->path);
               !gone.ok()) {
      step.result =
          it->folder && IsNotEmpty(fs, it->path) ? RemovalResult::kKept : RemovalResult::kFailed;
      if (step.result == RemovalResult::kFailed) step.failure = std::move(gone);
    }
    steps.push_back(std::move(step));
    if (control.progress) control.progress(static_cast<int>(steps.size()), total);
  }
  if (!root.empty()) fs.ReleaseOutputRoots();
  return steps;
}

}  // namespace zandrel
