#include "platform/descriptor_budget.h"

#include <algorithm>

namespace zandrel {
namespace {

// What a worker holds open at most: its source, its output, the source's view and a folder on the
// way opened for one call.
constexpr std::size_t kPerWorker = 4;
// What the walk and its committer hold besides the caches: the held roots (the folder read and
// the one written), a listing, a .gitignore or a file sniffed, and the file the committer
// converts or copies itself.
constexpr std::size_t kWalk = 9;

}  // namespace

DescriptorBudget BudgetOf(std::optional<std::size_t> limit, int jobs) {
  DescriptorBudget budget;
  jobs = std::max(jobs, 1);
  if (!limit) {
    budget.workers = jobs;
    return budget;
  }
  const std::size_t share = *limit / 2;
  budget.held_folders = std::clamp<std::size_t>(share / 4, 1, budget.held_folders);
  budget.recent_folders = std::clamp<std::size_t>(share / 8, 1, budget.recent_folders);
  const std::size_t taken = budget.held_folders + budget.recent_folders + kWalk;
  const std::size_t fit = share > taken ? (share - taken) / kPerWorker : 0;
  // None when none fits beside the walk, which then goes alone, as with one job.
  budget.workers = static_cast<int>(std::min<std::size_t>(fit, static_cast<std::size_t>(jobs)));
  return budget;
}

}  // namespace zandrel
