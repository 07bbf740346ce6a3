#include "engine/find_bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "engine/case_forms.h"
#include "engine/memory_search.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zandrel {
namespace {

constexpr std::size_t npos = std::string_view::npos;
// Needles up to this length go through the vector filter; longer ones through SearchMemory, whose
// running time stays linear whatever the text.
constexpr std::size_t kShortNeedle = 32;

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// Whether `size` bytes at `text` equal `needle`, case-folded when `fold`.
bool Equal(const char* text, const char* needle, std::size_t size, bool fold) {
  if (!fold) return std::memcmp(text, needle, size) == 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (UpperByte(text[i]) != needle[i]) return false;
  }
  return true;
}

// Candidates are the positions whose first and last bytes match the needle's (both cases of a
// letter when folding); 16 positions are tested at a time, then the middle is compared.
std::size_t FindShort(const char* s, std::size_t n, std::size_t pos, const char* needle,
                      std::size_t k, bool fold) {
  const char first = needle[0], last = needle[k - 1];
  const bool fold_first = fold && IsUpperLetter(first);
  [[maybe_unused]] const bool fold_last = fold && IsUpperLetter(last);  // vector path only
  std::size_t i = pos;
#if defined(__SSE2__)
  const __m128i first_value = _mm_set1_epi8(static_cast<char>(fold_first ? first | 0x20 : first));
  const __m128i first_mask = _mm_set1_epi8(fold_first ? 0x20 : 0);
  const __m128i last_value = _mm_set1_epi8(static_cast<char>(fold_last ? last | 0x20 : last));
  const __m128i last_mask = _mm_set1_epi8(fold_last ? 0x20 : 0);
  // The candidates among the 16 positions from `at`, as bits.
  auto candidates = [&](std::size_t at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + k - 1));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, first_mask), first_value),
                                        _mm_cmpeq_epi8(_mm_or_si128(b, last_mask), last_value))));
  };
  auto check = [&](std::size_t at, unsigned mask) -> std::size_t {
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t hit = at + static_cast<std::size_t>(std::countr_zero(mask));
      if (k <= 2 || Equal(s + hit + 1, needle + 1, k - 2, fold)) return hit;
    }
    return npos;
  };
  if (n - pos >= k - 1 + 16) {
    for (; i + k - 1 + 16 <= n; i += 16) {
      if (const std::size_t hit = check(i, candidates(i)); hit != npos) return hit;
    }
    // The last positions: one more block, ending at the end of the text, without those done.
    const std::size_t at = n - (k - 1) - 16;
    return i + k <= n ? check(at, candidates(at) & (~0u << (i - at))) : npos;
  }
#endif
  for (; i + k <= n; ++i) {
    if ((fold_first ? (s[i] | 0x20) == (first | 0x20) : s[i] == first) &&
        Equal(s + i, needle, k, fold)) {
      return i;
    }
  }
  return npos;
}

}  // namespace

std::size_t FindBytes(std::string_view haystack, std::string_view needle, std::size_t pos) {
  const std::size_t n = haystack.size(), k = needle.size();
  if (k == 0 || pos > n || n - pos < k) return npos;
  if (k <= kShortNeedle) return FindShort(haystack.data(), n, pos, needle.data(), k, false);
  const char* hit = SearchMemory(haystack.data() + pos, n - pos, needle.data(), k);
  return hit ? static_cast<std::size_t>(hit - haystack.data()) : npos;
}

std::size_t FindAnyCase(std::string_view haystack, std::string_view upper_needle, std::size_t pos) {
  const std::size_t n = haystack.size(), k = upper_needle.size();
  if (k == 0 || pos > n || n - pos < k) return npos;
  if (k <= kShortNeedle) return FindShort(haystack.data(), n, pos, upper_needle.data(), k, true);
  // A long needle is searched in upper-cased windows that overlap by k - 1 bytes and double in
  // size, so the work stays in proportion to the distance to the hit.
  thread_local std::string window;
  std::size_t size = std::max<std::size_t>(2 * k, 256);
  for (std::size_t start = pos;; start += size - k + 1, size *= 2) {
    const std::size_t length = std::min(size, n - start);
    if (window.size() < length) window.resize(length);
    UpperBytes(haystack.data() + start, length, window.data());
    const char* hit = SearchMemory(window.data(), length, upper_needle.data(), k);
    if (hit) return start + static_cast<std::size_t>(hit - window.data());
    if (start + length == n) return npos;
  }
}

}  // namespace zandrel
