/*
 * Holds the file helpers that tests share on every system, built on the standard library. Paths
 * are written with '/' in the tests and respelled with the system's separator here, while ListTree
 * turns them back to '/' so that one expected listing serves everywhere. WriteFile relies on
 * MakeFolders, which reports nothing, to prepare the way.
 */
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace zandrel::testing {

std::string TempDir::operator/(std::string_view relative) const {
  std::string joined = path_ + Separator();
  for (const char c : relative) joined += c == '/' ? Separator() : c;
  return joined;
}

char Separator() { return static_cast<char>(fs::path::preferred_separator); }

std::string WithDir(const TempDir& dir, std::string_view text) {
  constexpr std::string_view kDir = "DIR";
  std::string spelled;
  std::size_t at = 0;
  // With a path of C:\t, "read DIR/a/b.cpp: no" becomes "read C:\t\a\b.cpp: no", and the search
  // goes on from the ':'. The inserted path is not searched again, so a "DIR" within it stays.
  for (std::size_t found; (found = text.find(kDir, at)) != std::string_view::npos;) {
    spelled += text.substr(at, found - at);
    spelled += dir.path();
    at = found + kDir.size();
    for (; at < text.size() && text[at] != ' ' && text[at] != ':' && text[at] != '\n'; ++at) {
      spelled += text[at] == '/' ? Separator() : text[at];
    }
  }
  spelled += text.substr(at);
  return spelled;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  MakeFolders(path.substr(0, path.rfind(Separator())));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A folder that could not be made shows up here, as the file did not open.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  // symlink_status looks at a link itself, not at its target.
  return fs::exists(fs::symlink_status(path, ignored));
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ListTree(const std::string& root) {
  std::vector<std::string> paths;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string relative = fs::relative(it->path(), root).generic_string();
    // is_directory follows links, so a link to a folder has to be ruled out to be listed without
    // the '/'.
    if (it->is_directory() && !it->is_symlink()) relative += '/';
    paths.push_back(relative);
  }
  std::sort(paths.begin(), paths.end());
  std::string out;
  for (const std::string& p : paths) out += p + "\n";
  return out;
}

}  // namespace zandrel::testing
