#pragma once

#include <cstddef>
#include <string_view>

#include "platform/code_page.h"

namespace zandrel {

// Leftmost position at or after `pos` of `needle` in `haystack`, byte for byte; npos when absent
// or when `needle` is empty.
std::size_t FindBytes(std::string_view haystack, std::string_view needle, std::size_t pos);

// Leftmost position at or after `pos` where upper(`haystack`) holds `upper_needle` (itself upper-
// cased); npos when absent or when the needle is empty.
std::size_t FindAnyCase(std::string_view haystack, std::string_view upper_needle, std::size_t pos);

// As the two above for text in a `code_page` with lead bytes: a match starts a character, and
// the second byte of a double-byte character in the needle matches only itself. `haystack` and
// `pos` must start a character; `upper_needle` is Upper(needle, code_page).
std::size_t FindBytes(std::string_view haystack, std::string_view needle, std::size_t pos,
                      const CodePage& code_page);
std::size_t FindAnyCase(std::string_view haystack, std::string_view upper_needle, std::size_t pos,
                        const CodePage& code_page);

}  // namespace zandrel
