#pragma once

#include <cstddef>
#include <cstring>

#if !defined(__GLIBC__)
#include <vector>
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
  // Knuth-Morris-Pratt, skipping with memchr to the next first byte whenever nothing is matched.
  std::vector<std::size_t> border(k, 0);
  for (std::size_t i = 1, b = 0; i < k; ++i) {
    while (b > 0 && needle[i] != needle[b]) b = border[b - 1];
    if (needle[i] == needle[b]) ++b;
    border[i] = b;
  }
  std::size_t matched = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (matched == 0) {
      const void* next = std::memchr(text + i, needle[0], n - i);
      if (next == nullptr) return nullptr;
      i = static_cast<std::size_t>(static_cast<const char*>(next) - text);
    }
    while (matched > 0 && text[i] != needle[matched]) matched = border[matched - 1];
    if (text[i] == needle[matched] && ++matched == k) return text + i + 1 - k;
  }
  return nullptr;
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
