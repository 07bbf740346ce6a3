#pragma once

#include <string>

#include "platform/status.h"

namespace zandrel {

// What the system's error `error` tells of a failure.
FsCode CodeOf(unsigned long error);

// The failure of `action` on `path` as the system's error `error` tells it, in `code_page`.
Status Failure(FsAction action, const std::string& path, unsigned long error, unsigned code_page);

}  // namespace zandrel
