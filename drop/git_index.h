#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/file_system.h"
#include "platform/status.h"

namespace zandrel {

// The largest git index read; a larger one is refused as too large (and then nothing counts as
// tracked). Well above the settings file's cap: an index holds about 100 bytes a file.
inline constexpr std::size_t kMaxGitIndexSize = 256 * 1024 * 1024;

// The paths of the entries of the git index `bytes`, '/'-separated below the top of its work
// tree, in the index's order, as `git ls-files -z` lists them (a conflicted path once a stage).
// Versions 2, 3 and 4 (v4's path
// names are prefix-compressed) of repositories with SHA-1 object names; a failure, naming
// `path` and what is wrong, when the bytes break the format anywhere. The checksum is not
// verified and extensions are passed by.
StatusOr<std::vector<std::string>> ParseGitIndex(std::string_view bytes, const std::string& path);

// The files git tracks below a dropped folder, '/'-separated below it.
class TrackedFiles {
 public:
  TrackedFiles() = default;
  // The paths of an index, `prefix` ("" or "sub/dir/": the dropped folder below the work tree's
  // top) taken off; paths outside it are dropped.
  TrackedFiles(const std::vector<std::string>& paths, std::string_view prefix);

  bool empty() const { return files_.empty(); }
  // True when git tracks the file `relative`.
  bool File(std::string_view relative) const { return files_.count(std::string(relative)) > 0; }
  // True when git tracks a file anywhere below the folder `relative`.
  bool Below(std::string_view relative) const { return folders_.count(std::string(relative)) > 0; }

 private:
  std::unordered_set<std::string> files_;
  std::unordered_set<std::string> folders_;  // every folder holding a tracked file, at any depth
};

// The files tracked by the repository of the folder `root`: the nearest of `root` and the
// folders above it that holds ".git", a folder or a file "gitdir: PATH" naming one (a linked
// work tree's or a submodule's; PATH relative to the file's folder or absolute), whose "index"
// file is read. Empty when there is no repository or it has no index; a failure when the index
// cannot be read or breaks its format.
StatusOr<TrackedFiles> LoadTrackedFiles(FileSystem& fs, const std::string& root);

}  // namespace zandrel
