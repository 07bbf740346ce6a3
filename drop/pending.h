#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drop/file_workers.h"

namespace zandrel {

// What one entry of the walk does to the host and the counts, held back while a file before it
// is still with a worker, and what it made ahead of its turn.
struct PendingStep {
  std::vector<std::function<void()>> effects;  // in the order the walk met them
  std::shared_ptr<FileJob> job;                // the entry's file, converted or copied by a worker
  std::string made_folder;                     // a folder it created, removed when it is undone
};

// The entries walked but not committed yet, in walk order; empty when nothing is held back.
struct Pending {
  std::deque<PendingStep> steps;
  bool committing = false;  // the front step is being committed: its effects take place now

  // Does `effect` now, or after the steps pending before it.
  void Do(std::function<void()> effect) {
    if (committing || steps.empty()) {
      effect();
    } else {
      steps.back().effects.push_back(std::move(effect));
    }
  }
  // Opens the step of the next entry when steps are held back, so that it waits for them.
  void Open() {
    if (!steps.empty()) steps.emplace_back();
  }
  // Notes that the current entry made the folder `path`, to be removed if it is undone.
  void MadeFolder(const std::string& path) {
    if (!steps.empty()) steps.back().made_folder = path;
  }
};

}  // namespace zandrel
