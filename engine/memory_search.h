#pragma once

#include <cstddef>
#include <cstring>

#if !defined(__GLIBC__)
#include <algorithm>
#include <functional>
#endif

namespace zandrel {

// First occurrence of the `k` bytes at `needle` in the `n` bytes at `text`, in time linear in
// n + k; null when absent or when k is 0.
inline const char* SearchMemory(const char* text, std::size_t n, const char* needle,
                                std::size_t k) {
  if (k == 0 || k > n) return nullptr;
#if defined(__GLIBC__)
  return static_cast<const char*>(::memmem(text, n, needle, k));
#else
  // Boyer-Moore with the good-suffix rule stays linear up to its first match.
  const char* end = text + n;
  const char* hit = std::search(text, end, std::boyer_moore_searcher(needle, needle + k));
  return hit == end ? nullptr : hit;
#endif
}

// The last byte `c` among the `n` bytes at `text`; null when there is none.
inline const char* FindLastByte(const char* text, std::size_t n, char c) {
#if defined(__GLIBC__)
  return static_cast<const char*>(::memrchr(text, c, n));
#else
  for (const char* p = text + n; p != text;) {
    if (*--p == c) return p;
  }
  return nullptr;
#endif
}

}  // namespace zandrel
