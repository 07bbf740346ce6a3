#pragma once

#include <cstddef>
#include <string_view>

namespace zandrel {

// Leftmost position at or after `pos` of `needle` in `haystack`, byte for byte; npos when absent
// or when `needle` is empty.
std::size_t FindBytes(std::string_view haystack, std::string_view needle, std::size_t pos);

// Leftmost position at or after `pos` where upper(`haystack`) holds `upper_needle` (itself upper-
// cased); npos when absent or when the needle is empty.
std::size_t FindAnyCase(std::string_view haystack, std::string_view upper_needle, std::size_t pos);

}  // namespace zandrel
