#pragma once

#include <string>

namespace zandrel::testing {

// The system's reason, as the file system gives it, for a path that names nothing in a folder that
// exists.
std::string NoSuchFileReason();
// The system's reason, as the file system gives it, for a path whose folder does not exist.
std::string NoSuchFolderReason();

}  // namespace zandrel::testing
