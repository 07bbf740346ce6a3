/*
 * Reads the soft limit on open descriptors; a failed call and an unlimited setting both give
 * nullopt.
 */
#include <sys/resource.h>

#include "platform/descriptor_budget.h"

namespace zandrel {

std::optional<std::size_t> OpenFileLimit() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace zandrel
