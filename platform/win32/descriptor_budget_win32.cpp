#include "platform/descriptor_budget.h"

namespace zandrel {

// A process's handles are limited only by the system's memory.
std::optional<std::size_t> OpenFileLimit() { return std::nullopt; }

}  // namespace zandrel
