#pragma once

#include <algorithm>
#include <cstddef>

namespace zandrel {

// How the content streams cut their input. Every program uses the defaults; tests make them
// small to reach the windowed pass with short texts.
struct StreamLimits {
  // Bytes read at once. A line that fits is converted whole; a longer one in windows of this
  // size (larger when `from` and the site's context need it), so memory stays bounded.
  std::size_t block = std::size_t{1} << 20;
  // In windows: the code units shown each side of a variant in the site of its question.
  std::size_t site_context = 1024;
  // In windows: the converted bytes held before they are written.
  std::size_t flush_at = std::size_t{1} << 20;
};

// The code units (of `unit_size` bytes) a stream's buffer holds: a block's worth, and always room
// enough for windows onto a line to move on past `from` and the site's context each side.
constexpr std::size_t BufferUnits(const StreamLimits& limits, std::size_t unit_size,
                                  std::size_t from_units) {
  return std::max(limits.block / unit_size, 4 * (from_units + 2 * limits.site_context + 1));
}

}  // namespace zandrel
