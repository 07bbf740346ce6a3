#pragma once

#include <time.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace zandrel {

// A read-only shared mapping of the open regular file `fd` (named `path`) of `size` bytes, the
// size it had when opened, last modified at `modified` then: Check() fails once either differs or
// a page was lost. It keeps a descriptor of its own, so it may outlive `fd`. A page the file no
// longer reaches (it shrank meanwhile) reads as zeros instead of raising SIGBUS: the first call
// installs, once per process, a SIGBUS handler that knows every live view and passes any other
// fault on to the disposition it replaced. Null when `size` is 0, when the system refuses the
// mapping or the handler, or when 64 views are live already: the file is then read by read().
std::unique_ptr<MappedFile> MapOpenFile(int fd, const std::string& path, std::uint64_t size,
                                        const timespec& modified);

}  // namespace zandrel
