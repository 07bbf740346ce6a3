#include "drop/text_sniff.h"

#include <cstring>

namespace zandrel {

StatusOr<bool> HoldsText(FileSystem& fs, const std::string& path) {
  auto in = fs.OpenRead(path);
  if (!in) return in.status();
  char buffer[kTextSniffSize];
  std::size_t size = 0;
  while (size < sizeof buffer) {
    StatusOr<std::size_t> n = (*in)->Read(buffer + size, sizeof buffer - size);
    if (!n) return n.status();
    if (*n == 0) break;
    size += *n;
  }
  if (size >= 2 && ((buffer[0] == '\xFF' && buffer[1] == '\xFE') ||
                    (buffer[0] == '\xFE' && buffer[1] == '\xFF'))) {
    return true;
  }
  return std::memchr(buffer, '\0', size) == nullptr;
}

}  // namespace zandrel
