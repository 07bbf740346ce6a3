#pragma once

#include <string>
#include <string_view>

namespace zandrel {

// What reading a whole file found.
enum class WholeRead {
  kRead,
  kMissing,  // the file, or a folder on its way, does not exist
  kFailed,   // it exists but is a folder, is larger than 16 MiB or fails to read
};

struct WholeFileBytes {
  WholeRead status = WholeRead::kMissing;
  std::string bytes;        // the contents when kRead, empty otherwise
  unsigned long error = 0;  // the system's error code of kFailed
};

// Reads the file at `path` (extended or plain) whole.
WholeFileBytes ReadWholeFileW(const std::wstring& path);

// Replaces the file at `path` by `bytes` atomically: creates the missing folders, writes a new
// file in the same folder, flushes it to the disk and moves it over the old one with write-through.
// 0 on success, else the system's error code, with the old file as it was and no new file left.
unsigned long ReplaceWholeFileW(const std::wstring& path, std::string_view bytes);

}  // namespace zandrel
