#pragma once

#include <string>

#include "platform/file_system.h"

namespace zandrel {

// Bytes of a file that decide whether it holds text.
inline constexpr std::size_t kTextSniffSize = 8192;

// True when the file at `path` holds text as git decides it: a UTF-16 byte-order mark, or no NUL
// byte in its first 8 KiB; the failure when it cannot be read.
StatusOr<bool> HoldsText(FileSystem& fs, const std::string& path);

}  // namespace zandrel
