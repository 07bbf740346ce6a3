#pragma once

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

// Removes what a stopped batch created, newest first, each only while it is still what the batch
// made; never follows a link. One step per entry of DistinctCreated(created), in removal order.
std::vector<RemovalStep> RemoveCreated(FileSystem& fs, const std::vector<CreatedEntry>& created);

}  // namespace zandrel
