#include "engine/text_kind.h"

#include <algorithm>
#include <cstring>

namespace zandrel {

TextKind TextKindOf(std::string_view first) {
  if (first.starts_with(std::string_view("\xFF\xFE\0\0", 4))) return TextKind::kUtf32Little;
  if (first.starts_with("\xFF\xFE")) return TextKind::kUtf16Little;
  if (first.starts_with("\xFE\xFF")) return TextKind::kUtf16Big;
  return TextKind::kBytes;
}

Status PeekedInputFile::Peek() {
  char bytes[kTextKindBytes];
  std::size_t held = 0;
  while (held < kTextKindBytes) {
    const StatusOr<std::size_t> n = in_.Read(bytes + held, kTextKindBytes - held);
    if (!n) return n.status();
    if (*n == 0) break;
    held += *n;
  }
  first_.assign(bytes, held);
  return Status::Ok();
}

StatusOr<std::size_t> PeekedInputFile::Read(char* buffer, std::size_t size) {
  if (replayed_ < first_.size()) {
    const std::size_t given = std::min(size, first_.size() - replayed_);
    std::memcpy(buffer, first_.data() + replayed_, given);
    replayed_ += given;
    return given;
  }
  return in_.Read(buffer, size);
}

}  // namespace zandrel
