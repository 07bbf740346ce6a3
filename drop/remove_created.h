#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "drop/created_log.h"
#include "platform/file_system.h"

namespace zandrel {

// What became of one entry that a stopped batch created, when its removal was asked for.
enum class RemovalResult {
  kRemoved,  // it was still what the batch made, and is gone
  kKept,     // it changed since the batch made it (or is no longer there): left alone
  kFailed,   // the system refused to remove it; `failure` says why
};

struct RemovalStep {
  CreatedEntry entry;
  RemovalResult result = RemovalResult::kRemoved;
  Status failure;
};

// The entries of `created`, each path once (a path written twice counts once), in order.
std::vector<CreatedEntry> DistinctCreated(const std::vector<CreatedEntry>& created);

// What a removal is told as it goes, and how it is stopped; both may be left empty.
struct RemovalControl {
  const std::atomic<bool>* stop = nullptr;  // set: no entry is taken after the current one
  // Called after each entry: `done` of `total` entries (DistinctCreated) taken so far.
  std::function<void(int done, int total)> progress;
};

// Removes what a stopped batch created, newest first, each only while it is still what the batch
// made; never follows a link. One step per entry of DistinctCreated(created), in removal order,
// up to where `control.stop` stopped it.
std::vector<RemovalStep> RemoveCreated(FileSystem& fs, const std::vector<CreatedEntry>& created,
                                       const RemovalControl& control = {});

}  // namespace zandrel
