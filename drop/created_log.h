#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace zandrel {

// Something a folder batch created.
struct CreatedEntry {
  std::string path;
  bool folder = false;
  FileId id;
  std::uint64_t size = 0;        // of a file or link, when it was closed or made
  std::int64_t change_time = 0;  // of a file or link, when it was closed or made
  bool link = false;             // a symbolic link, removed as one (never followed)
};

// What a folder batch created, in order, kept compact (each path stored as the bytes it does not
// share with the one before it, each identity and change time as its difference from the one
// before, in chunks that never move once full), so that a tree of many files costs little
// memory: some 25 bytes a file.
class CreatedLog {
 public:
  // Adds what is at `path`, as `info` describes it (a link, when not a folder and of kind
  // kOther).
  void Add(const std::string& path, bool folder, const PathInfo& info);
  std::size_t size() const { return count_; }
  // Every entry, in the order added.
  std::vector<CreatedEntry> Entries() const;

 private:
  // Per entry: shared length, suffix length, suffix, kind, identity, size and change time; an
  // entry never spans two chunks.
  std::vector<std::string> chunks_;
  std::string last_;         // the path added last
  CreatedEntry last_entry_;  // the identity and change time added last (the rest unused)
  std::size_t count_ = 0;
};

}  // namespace zandrel
