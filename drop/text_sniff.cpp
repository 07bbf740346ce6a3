#include "drop/text_sniff.h"

#include <cstring>

#include "platform/byte_order_mark.h"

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
  // A UTF-16 mark: FF FE or FE FF, also where FF FE 00 00 could be UTF-32's.
  const ByteOrderMark mark = ByteOrderMarkOf(std::string_view(buffer, size));
  if (mark != ByteOrderMark::kNone && mark != ByteOrderMark::kUtf8) return true;
  return std::memchr(buffer, '\0', size) == nullptr;
}

}  // namespace zandrel
