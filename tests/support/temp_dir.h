#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zandrel::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // `path()`, the separator and `relative`, each '/' in it spelled as the separator.
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

// The system's path separator.
char Separator();
// `text` with each "DIR" spelled as `dir.path()` and each '/' of the path after it (up to a space,
// a ':' or a line end) as the separator: "cannot read DIR/a/b.cpp: ..." for expected messages.
std::string WithDir(const TempDir& dir, std::string_view text);
// Creates every missing folder of `path`; failures are left for the next write to find.
void MakeFolders(const std::string& path);
// Writes `bytes` to `path`, creating missing folders on the way.
void WriteFile(const std::string& path, std::string_view bytes);
// The whole content of `path`; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Whether anything, even a dangling link, is at `path`.
bool Exists(const std::string& path);
// The names in `folder`, sorted, without "." and ".."; none when it cannot be listed.
std::vector<std::string> NamesIn(const std::string& folder);
// Every path below `root`, relative to it with '/' between names, sorted, folders with a trailing
// '/'.
std::string ListTree(const std::string& root);

}  // namespace zandrel::testing
