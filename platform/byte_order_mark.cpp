/*
 * Recognises a text's byte-order mark and gives its length from one shared table, scanned front to
 * back, so the first match wins and bytes that match no entry count as no mark.
 */
#include "platform/byte_order_mark.h"

namespace zandrel {
namespace {

struct Mark {
  ByteOrderMark mark;
  std::string_view bytes;
};

// Longest first, so that UTF-32's mark is not taken for UTF-16's.
constexpr Mark kMarks[] = {
    {ByteOrderMark::kUtf32Little, std::string_view("\xFF\xFE\0\0", 4)},
    {ByteOrderMark::kUtf8, "\xEF\xBB\xBF"},
    {ByteOrderMark::kUtf16Little, "\xFF\xFE"},
    {ByteOrderMark::kUtf16Big, "\xFE\xFF"},
};

}  // namespace

ByteOrderMark ByteOrderMarkOf(std::string_view bytes) {
  for (const Mark& mark : kMarks) {
    // A text shorter than a mark cannot match it: FF FE 00 alone is UTF-16's.
    if (bytes.starts_with(mark.bytes)) return mark.mark;
  }
  return ByteOrderMark::kNone;
}

std::size_t LengthOf(ByteOrderMark mark) {
  for (const Mark& known : kMarks) {
    if (known.mark == mark) return known.bytes.size();
  }
  return 0;
}

}  // namespace zandrel
