#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"

namespace zandrel {

// One folder being walked: its path and its entries, listed whole before anything was created.
struct Level {
  std::string path;
  std::vector<FolderEntry> entries;
  std::size_t next = 0;
  std::string mirror;        // its new folder; empty when its name did not convert or was refused
  bool fresh = false;        // the new folder was created by this batch
  std::uint64_t number = 0;  // its place in the walk: the folders entered before it
  // The new names given to entries so far (folded where names ignore case), with their source.
  std::unordered_map<std::string, std::string> taken;
  // A folder of version control or one below it: copied as it is, names and bytes unchanged,
  // with no pattern consulted (what it holds is the history, not the project's files).
  bool whole = false;
  // The .gitignore pattern that ignores this folder, walked only for the files git tracks in it:
  // what else it holds is left out by that pattern.
  std::string ignored_by;
};

}  // namespace zandrel
