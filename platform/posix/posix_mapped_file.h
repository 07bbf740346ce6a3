#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace zandrel {

// A read-only shared mapping of the open regular file `fd` (named `path`) as `opened` describes it
// when it was opened (its size, modification time and change time): Check() fails once any of
// them differs (the change time moves with every write and cannot be put back) or a page was lost.
// It keeps a descriptor of its own, so it may outlive `fd`. A page the file no longer reaches (it
// shrank meanwhile) reads as zeros instead of raising SIGBUS: the first call installs, once per
// process, a SIGBUS handler that knows every live view and passes any other fault on to the
// disposition it replaced. Null when `size` is 0, when the system refuses the mapping or the
// handler, or when 64 views are live already: the file is then read by read().
std::unique_ptr<MappedFile> MapOpenFile(int fd, const std::string& path, const struct stat& opened);

}  // namespace zandrel
