/*
 * Makes a list of paths absolute. The current folder is asked for once, and only when some path is
 * relative or empty, so absolute paths succeed even where that folder is gone.
 */
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/absolute_paths.h"
#include "platform/lexical_path.h"
#include "platform/status.h"

namespace zandrel {
namespace {

// The current folder; nullopt when the system cannot tell it (it was removed, say).
std::optional<std::string> CurrentFolder() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    // ERANGE means the buffer was too small: 4096 bytes become 8192, and so on.
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

}  // namespace

StatusOr<std::vector<std::string>> AbsolutePaths(std::vector<std::string> paths) {
  const bool relative = std::any_of(paths.begin(), paths.end(), [](const std::string& path) {
    return path.empty() || path[0] != '/';
  });
  // The "/" only fills the optional; AbsoluteNormalPath() ignores it for absolute paths.
  const std::optional<std::string> current = relative ? CurrentFolder() : std::string("/");
  if (!current) return Status(FsAction::kRead, FsCode::kSystem, ".", ErrnoReason(errno));
  for (std::string& path : paths) path = AbsoluteNormalPath(path, *current);
  return paths;
}

}  // namespace zandrel
