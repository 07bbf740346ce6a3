#pragma once

#include <string>

#include "platform/status.h"

namespace zandrel {

// The failure of `action` on `path` as errno `error` tells it.
Status PosixError(FsAction action, const std::string& path, int error);

// The refusal of what is no regular file.
Status NotRegular(FsAction action, const std::string& path);

// The refusal of a link, which is not followed.
Status LinkRefused(FsAction action, const std::string& path);

}  // namespace zandrel
