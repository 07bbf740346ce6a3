/*
 * Records each folder before sweeping it, so one where nothing was removed is not swept again.
 */
#include "drop/stale_sweep.h"

namespace zandrel {

void StaleSweep::Before(const std::string& folder) {
  if (folder.empty() || !swept_.insert(folder).second) return;
  if (const std::size_t removed = fs_.RemoveStaleTemporaries(folder); removed > 0) {
    host_.StaleTemporariesRemoved(folder, removed);
  }
}

}  // namespace zandrel
