#include "engine/find_bytes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/case_forms.h"
#include "engine/memory_search.h"
#include "engine/wide_vectors.h"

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

// Any position may start a match: text byte by byte.
struct AnyPosition {
  static constexpr bool kChars = false;
  static constexpr bool Starts(std::size_t) { return true; }
  static constexpr bool FoldAt(std::size_t) { return true; }
};

// Only a position that starts a character may start a match, and the second byte of a double-
// byte character in the needle is compared as it is.
struct CharPosition {
  static constexpr bool kChars = true;
  CharPosition(std::string_view text, std::size_t floor, const CodePage& code_page,
               std::string_view needle)
      : text(text), floor(floor), code_page(code_page) {
    for (std::size_t i = 0; i + 1 < needle.size() && i < 31; ++i) {
      if (code_page.IsLead(static_cast<unsigned char>(needle[i]))) trail |= 1u << ++i;
    }
  }
  // Whether `at` starts a character; the candidates asked about come in increasing order, so the
  // count back stops at the last one asked (a second byte is followed by a character's start).
  bool Starts(std::size_t at) {
    const bool starts = StartsCharacter(text, at, code_page, floor);
    floor = starts ? at : at + 1;
    return starts;
  }
  bool FoldAt(std::size_t i) const { return (trail >> i & 1) == 0; }

  std::string_view text;
  std::size_t floor;  // starts a character, at most the next candidate
  const CodePage& code_page;
  std::uint32_t trail = 0;  // the needle's second bytes of double-byte characters, as bits
};

// Whether `size` bytes at `text` equal `needle`, case-folded when `fold`; `first` is the place
// of `needle` in the whole needle.
template <typename Rule>
bool Equal(const char* text, const char* needle, std::size_t size, bool fold, const Rule& rule,
           std::size_t first) {
  if (!fold) return std::memcmp(text, needle, size) == 0;
  for (std::size_t i = 0; i < size; ++i) {
    if constexpr (Rule::kChars) {
      if (text[i] == needle[i]) continue;
      if (!rule.FoldAt(first + i)) return false;
    }
    if (UpperByte(text[i]) != needle[i]) return false;
  }
  return true;
}

#if defined(ZANDREL_WIDE_VECTORS)
// FindShort's filter 32 positions at a time, from `i` while a whole block and the needle's last
// byte after it fit: the first match, or npos with `i` at the first position not tested. `first`
// and `last` are the bytes to compare, with the bits of `first_mask` and `last_mask` set first.
template <typename Rule>
ZANDREL_WIDE_TARGET std::size_t FindShortWide(const char* s, std::size_t n, std::size_t& i,
                                              const char* needle, std::size_t k, bool fold,
                                              Rule& rule, char first, char first_mask, char last,
                                              char last_mask) {
  const __m256i first_value = _mm256_set1_epi8(first);
  const __m256i first_bits = _mm256_set1_epi8(first_mask);
  const __m256i last_value = _mm256_set1_epi8(last);
  const __m256i last_bits = _mm256_set1_epi8(last_mask);
  for (; i + k - 1 + 32 <= n; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + k - 1));
    auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, first_bits), first_value),
                         _mm256_cmpeq_epi8(_mm256_or_si256(b, last_bits), last_value))));
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t hit = i + static_cast<std::size_t>(std::countr_zero(mask));
      if ((k <= 2 || Equal(s + hit + 1, needle + 1, k - 2, fold, rule, 1)) && rule.Starts(hit)) {
        return hit;
      }
    }
  }
  return npos;
}
#endif

// Candidates are the positions whose first and last bytes match the needle's (both cases of a
// letter when folding); 16 positions are tested at a time (32 where the processor can), then the
// middle is compared.
template <typename Rule>
std::size_t FindShort(const char* s, std::size_t n, std::size_t pos, const char* needle,
                      std::size_t k, bool fold, Rule rule) {
  const char first = needle[0], last = needle[k - 1];
  const bool fold_first = fold && IsUpperLetter(first);
  // vector path only
  [[maybe_unused]] const bool fold_last = fold && IsUpperLetter(last) && rule.FoldAt(k - 1);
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
      if ((k <= 2 || Equal(s + hit + 1, needle + 1, k - 2, fold, rule, 1)) && rule.Starts(hit)) {
        return hit;
      }
    }
    return npos;
  };
  if (n - pos >= k - 1 + 16) {
#if defined(ZANDREL_WIDE_VECTORS)
    if (WideVectors()) {
      const std::size_t hit = FindShortWide(s, n, i, needle, k, fold, rule,
                                            static_cast<char>(fold_first ? first | 0x20 : first),
                                            static_cast<char>(fold_first ? 0x20 : 0),
                                            static_cast<char>(fold_last ? last | 0x20 : last),
                                            static_cast<char>(fold_last ? 0x20 : 0));
      if (hit != npos) return hit;
    }
#endif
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
        Equal(s + i, needle, k, fold, rule, 0) && rule.Starts(i)) {
      return i;
    }
  }
  return npos;
}

}  // namespace

std::size_t FindBytes(std::string_view haystack, std::string_view needle, std::size_t pos) {
  const std::size_t n = haystack.size(), k = needle.size();
  if (k == 0 || pos > n || n - pos < k) return npos;
  if (k <= kShortNeedle)
    return FindShort(haystack.data(), n, pos, needle.data(), k, false, AnyPosition());
  const char* hit = SearchMemory(haystack.data() + pos, n - pos, needle.data(), k);
  return hit ? static_cast<std::size_t>(hit - haystack.data()) : npos;
}

std::size_t FindAnyCase(std::string_view haystack, std::string_view upper_needle, std::size_t pos) {
  const std::size_t n = haystack.size(), k = upper_needle.size();
  if (k == 0 || pos > n || n - pos < k) return npos;
  if (k <= kShortNeedle)
    return FindShort(haystack.data(), n, pos, upper_needle.data(), k, true, AnyPosition());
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

std::size_t FindBytes(std::string_view haystack, std::string_view needle, std::size_t pos,
                      const CodePage& code_page) {
  const std::size_t n = haystack.size(), k = needle.size();
  if (k == 0 || pos > n || n - pos < k) return npos;
  if (k <= kShortNeedle) {
    return FindShort(haystack.data(), n, pos, needle.data(), k, false,
                     CharPosition(haystack, pos, code_page, needle));
  }
  for (std::size_t floor = pos, from = pos;;) {
    const char* hit = SearchMemory(haystack.data() + from, n - from, needle.data(), k);
    if (hit == nullptr) return npos;
    const std::size_t at = static_cast<std::size_t>(hit - haystack.data());
    if (StartsCharacter(haystack, at, code_page, floor)) return at;
    floor = from = at + 1;  // `at` is a second byte, so the next byte starts a character
  }
}

std::size_t FindAnyCase(std::string_view haystack, std::string_view upper_needle, std::size_t pos,
                        const CodePage& code_page) {
  const std::size_t n = haystack.size(), k = upper_needle.size();
  if (k == 0 || pos > n || n - pos < k) return npos;
  if (k <= kShortNeedle) {
    return FindShort(haystack.data(), n, pos, upper_needle.data(), k, true,
                     CharPosition(haystack, pos, code_page, upper_needle));
  }
  // As for bytes, in windows that start characters and are upper-cased character by character;
  // a hit in a window must start a character too.
  thread_local std::string window;
  std::size_t size = std::max<std::size_t>(2 * k, 256);
  for (std::size_t start = pos;; size *= 2) {
    const std::size_t length = std::min(size, n - start);
    if (window.size() < length) window.resize(length);
    UpperChars(haystack.data() + start, length, window.data(), code_page);
    for (std::size_t from = 0, floor = start;;) {
      const char* hit = SearchMemory(window.data() + from, length - from, upper_needle.data(), k);
      if (hit == nullptr) break;
      const std::size_t at = start + static_cast<std::size_t>(hit - window.data());
      if (StartsCharacter(haystack, at, code_page, floor)) return at;
      floor = at + 1;
      from = floor - start;
    }
    if (start + length == n) return npos;
    // The next window starts at the last character start at most k - 1 bytes before this end.
    const std::size_t limit = start + length - k + 1;
    std::size_t next = start;
    while (true) {
      const std::size_t step = code_page.IsLead(static_cast<unsigned char>(haystack[next])) ? 2 : 1;
      if (next + step > limit) break;
      next += step;
    }
    start = next;
  }
}

}  // namespace zandrel
