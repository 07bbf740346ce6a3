#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zandrel {

// Largest file ReadWholeFile() takes.
inline constexpr std::size_t kMaxWholeFileSize = 16 * 1024 * 1024;

// What reading a whole file found.
enum class ReadStatus {
  kRead,
  kMissing,  // the file, or a folder on its way, does not exist
  kFailed,   // it exists but is no regular file, is larger than kMaxWholeFileSize or fails to read
};

struct WholeFile {
  ReadStatus status = ReadStatus::kMissing;
  std::string bytes;  // the contents when kRead, empty otherwise
  int error = 0;      // the errno of kFailed
};

// Reads the file at `path` whole, following symbolic links.
WholeFile ReadWholeFile(const std::string& path);

// Replaces the file at `path` by `bytes` atomically: creates the missing folders (mode 0700),
// writes a new file in the same folder, syncs it and renames it over the old one. A symbolic link
// is followed, so the file it leads to is replaced; an existing file keeps its permission bits and
// owner, a new one gets mode 0600. False on failure, with the old file as it was and no new file
// left behind.
bool ReplaceWholeFile(const std::string& path, std::string_view bytes);

}  // namespace zandrel
