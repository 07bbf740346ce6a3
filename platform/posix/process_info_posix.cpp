/*
 * Asks the system about the process's streams and executable.
 */
#include <unistd.h>

#include <vector>

#include "platform/process_info.h"

namespace zandrel {

bool IsTerminal(std::FILE* file) { return ::isatty(::fileno(file)) == 1; }

std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink truncates silently, so a length that fills all 4096 bytes counts as failure.
  if (length > 0 && static_cast<std::size_t>(length) < buffer.size()) {
    return std::string(buffer.data(), static_cast<std::size_t>(length));
  }
  return {};
}

}  // namespace zandrel
