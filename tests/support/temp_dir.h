#pragma once

#include <string>
#include <string_view>

namespace zandrel::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // `path()` + "/" + `relative`.
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

// Writes `bytes` to `path`, creating missing folders on the way.
void WriteFile(const std::string& path, std::string_view bytes);
// The whole content of `path`; empty when it cannot be read.
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// Every path below `root`, relative to it, sorted, folders with a trailing '/'.
std::string ListTree(const std::string& root);

}  // namespace zandrel::testing
