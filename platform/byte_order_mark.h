#pragma once

#include <cstddef>
#include <string_view>

namespace zandrel {

// The byte-order mark a text begins with.
enum class ByteOrderMark {
  kNone,
  kUtf8,         // EF BB BF
  kUtf16Little,  // FF FE
  kUtf16Big,     // FE FF
  kUtf32Little,  // FF FE 00 00
};

// The mark at the start of `bytes`: the longest that is there (FF FE 00 00 is UTF-32's).
ByteOrderMark ByteOrderMarkOf(std::string_view bytes);

// The mark's length in bytes; 0 for kNone.
std::size_t LengthOf(ByteOrderMark mark);

}  // namespace zandrel
