#pragma once

#include <cstddef>
#include <optional>

namespace zandrel {

// How a batch shares the descriptors it may hold at once: half of what the process may have open
// (the rest stays the program's), split between a file system's caches of open folders, the walk
// with its committer, and the workers, each of which holds a few files open at a time.
struct DescriptorBudget {
  std::size_t held_folders = 256;   // folders kept open on the way to the outputs
  std::size_t recent_folders = 16;  // folders kept open besides for the workers
  int workers = 1;                  // workers that fit beside them; 0 when none does
};

// The share of a process that may have `limit` descriptors open (nullopt: no limit binds) for a
// batch that asks for `jobs` workers: never more workers than asked, nor caches above the default.
DescriptorBudget BudgetOf(std::optional<std::size_t> limit, int jobs);

// The descriptors this process may have open at once, as the system limits it now (the soft
// RLIMIT_NOFILE on POSIX); nullopt where no such limit binds (Windows handles).
std::optional<std::size_t> OpenFileLimit();

}  // namespace zandrel
