/*
 * Finds a run of UTF-16 units in a text, and single units forward or backward. A UnitNeedle is
 * folded once when built; Find then sends needles of up to 32 units through a filter on their
 * first and last units, with MatchesAt confirming each candidate, and longer ones to FindLong with
 * its border table. The vector stages share one position `i`: each leaves it where the next,
 * narrower stage has to go on.
 */
#include "engine/find_units.h"

#include <bit>
#include <cstdint>

#include "engine/utf16_units.h"
#include "engine/wide_vectors.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zandrel {
namespace {

constexpr std::size_t npos = std::u16string_view::npos;
// Needles up to this length go through the vector filter.
constexpr std::size_t kShortNeedle = 32;

#if defined(ZANDREL_WIDE_VECTORS)
// FindAnyOfUnits 64 units at a time from `i` while none of them is one of the three; leaves `i`
// at the first block that holds one, or where fewer than 64 units are left.
ZANDREL_WIDE_TARGET void SkipWithoutUnits(const char16_t* s, std::size_t n, std::size_t& i,
                                          char16_t a, char16_t b, char16_t c) {
  const __m256i va = _mm256_set1_epi16(static_cast<short>(a));
  const __m256i vb = _mm256_set1_epi16(static_cast<short>(b));
  const __m256i vc = _mm256_set1_epi16(static_cast<short>(c));
  for (; i + 64 <= n; i += 64) {
    __m256i any = _mm256_setzero_si256();
    for (std::size_t part = 0; part < 64; part += 16) {
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + part));
      any = _mm256_or_si256(any, _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi16(x, va),
                                                                 _mm256_cmpeq_epi16(x, vb)),
                                                 _mm256_cmpeq_epi16(x, vc)));
    }
    // `i` is not advanced past this block, so the caller's narrower loops go over it again to find
    // which unit it was.
    if (!_mm256_testz_si256(any, any)) return;
  }
}
#endif

}  // namespace

UnitNeedle::UnitNeedle(std::u16string_view stored, bool any_case, bool swapped)
    : value_(stored), mask_(stored.size(), u'\0'), any_case_(any_case), swapped_(swapped) {
  for (std::size_t i = 0; i < stored.size(); ++i) {
    // Only letters get a mask. 'A' (0x41) gets 0x20 and the value 0x61, which a text unit with
    // that bit set equals only if it was 0x41 or 0x61. A mask on '@' (0x40) would let it match
    // 0x60 too.
    if (any_case && IsLetterValue(StoredUnit(stored[i], swapped))) {
      mask_[i] = StoredUnit(0x20, swapped);
      value_[i] = static_cast<char16_t>(value_[i] | mask_[i]);
    }
  }
  // Only FindLong reads the borders, so Find must switch to it at this same limit. They are built
  // from folded values: in any case, a needle starting "ABab" starts with borders 0, 0, 1, 2.
  if (value_.size() > kShortNeedle) {
    border_.assign(value_.size(), 0);
    for (std::size_t i = 1, b = 0; i < value_.size(); ++i) {
      while (b > 0 && value_[i] != value_[b]) b = border_[b - 1];
      if (value_[i] == value_[b]) ++b;
      border_[i] = b;
    }
  }
}

char16_t UnitNeedle::Folded(char16_t unit) const {
  // The text unit itself decides, not mask_, because FindLong may compare one unit with several
  // needle positions while falling back.
  if (!any_case_ || !IsLetterValue(StoredUnit(unit, swapped_))) return unit;
  return static_cast<char16_t>(unit | StoredUnit(0x20, swapped_));
}

// Knuth-Morris-Pratt over folded units: each unit of the text is looked at once or a bounded
// number of times more.
std::size_t UnitNeedle::FindLong(std::u16string_view text, std::size_t pos) const {
  const std::size_t k = value_.size();
  std::size_t matched = 0;
  for (std::size_t i = pos; i < text.size(); ++i) {
    const char16_t unit = Folded(text[i]);
    while (matched > 0 && unit != value_[matched]) matched = border_[matched - 1];
    if (unit == value_[matched]) ++matched;
    // Returning here keeps `matched` below k, so value_[matched] stays in range. With k = 40, a
    // match ending at i = 45 starts at 6.
    if (matched == k) return i + 1 - k;
  }
  return npos;
}

bool UnitNeedle::MatchesAt(const char16_t* text) const {
  for (std::size_t j = 0; j < value_.size(); ++j) {
    if (static_cast<char16_t>(text[j] | mask_[j]) != value_[j]) return false;
  }
  return true;
}

// Candidates are the positions whose first and last units match the needle's; 8 positions are
// tested at a time (16 where the processor can), then the whole needle is compared.
std::size_t UnitNeedle::Find(std::u16string_view text, std::size_t pos) const {
  const std::size_t n = text.size(), k = value_.size();
  // The order matters: n - pos would wrap round with pos past n, and the code below reads
  // value_[0] and value_[k - 1].
  if (k == 0 || pos > n || n - pos < k) return npos;
  if (k > kShortNeedle) return FindLong(text, pos);
  const char16_t* s = text.data();
  std::size_t i = pos;
#if defined(__SSE2__)
  const __m128i first_value = _mm_set1_epi16(static_cast<short>(value_[0]));
  const __m128i first_mask = _mm_set1_epi16(static_cast<short>(mask_[0]));
  const __m128i last_value = _mm_set1_epi16(static_cast<short>(value_[k - 1]));
  const __m128i last_mask = _mm_set1_epi16(static_cast<short>(mask_[k - 1]));
  // The candidates among the 8 positions from `at`, two bits each.
  auto candidates = [&](std::size_t at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + k - 1));
    // An equal unit sets two bits; 0x5555 keeps the lower, so clearing one bit in `check` drops
    // one candidate. Position 3 sets bits 6 and 7, bit 6 stays, and 6 / 2 gives 3.
    return static_cast<unsigned>(_mm_movemask_epi8(
               _mm_and_si128(_mm_cmpeq_epi16(_mm_or_si128(a, first_mask), first_value),
                             _mm_cmpeq_epi16(_mm_or_si128(b, last_mask), last_value)))) &
           0x5555u;
  };
  auto check = [&](std::size_t at, unsigned mask) -> std::size_t {
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t hit = at + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
      if (MatchesAt(s + hit)) return hit;
    }
    return npos;
  };
  // Room for one whole block also keeps `at` below from falling before `pos`.
  if (n - pos >= k - 1 + 8) {
#if defined(ZANDREL_WIDE_VECTORS)
    if (WideVectors()) {
      if (const std::size_t hit = FindWide(s, n, i); hit != npos) return hit;
    }
#endif
    for (; i + k - 1 + 8 <= n; i += 8) {
      if (const std::size_t hit = check(i, candidates(i)); hit != npos) return hit;
    }
    // The last positions: one more block, ending at the end of the text, without those done.
    const std::size_t at = n - (k - 1) - 8;
    // With n = 20, k = 3 and pos = 0, the loop stops at i = 16 and `at` is 10. The shift by 12
    // drops positions 10 to 15, leaving 16 and 17, the last place where the needle fits.
    return i + k <= n ? check(at, candidates(at) & (~0u << (2 * (i - at)))) : npos;
  }
#endif
  for (; i + k <= n; ++i) {
    if (MatchesAt(s + i)) return i;
  }
  return npos;
}

#if defined(ZANDREL_WIDE_VECTORS)
// `i` is Find's own position and moves only past blocks without a match. Find goes on from it,
// with at most one more whole block of 8 before the tail.
ZANDREL_WIDE_TARGET std::size_t UnitNeedle::FindWide(const char16_t* s, std::size_t n,
                                                     std::size_t& i) const {
  const std::size_t k = value_.size();
  const __m256i first_value = _mm256_set1_epi16(static_cast<short>(value_[0]));
  const __m256i first_mask = _mm256_set1_epi16(static_cast<short>(mask_[0]));
  const __m256i last_value = _mm256_set1_epi16(static_cast<short>(value_[k - 1]));
  const __m256i last_mask = _mm256_set1_epi16(static_cast<short>(mask_[k - 1]));
  for (; i + k - 1 + 16 <= n; i += 16) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + k - 1));
    auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(
                    _mm256_cmpeq_epi16(_mm256_or_si256(a, first_mask), first_value),
                    _mm256_cmpeq_epi16(_mm256_or_si256(b, last_mask), last_value)))) &
                0x55555555u;
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t hit = i + static_cast<std::size_t>(std::countr_zero(mask)) / 2;
      if (MatchesAt(s + hit)) return hit;
    }
  }
  return npos;
}
#endif

std::size_t FindLastUnit(std::u16string_view text, char16_t unit, std::size_t begin,
                         std::size_t end) {
  // `i` is one past the unit tested, so with `begin` 0 the loop ends at 0 instead of wrapping
  // round.
  for (std::size_t i = end; i > begin; --i) {
    if (text[i - 1] == unit) return i - 1;
  }
  return npos;
}

std::size_t FindAnyOfUnits(std::u16string_view text, char16_t a, char16_t b, char16_t c,
                           std::size_t pos) {
  const std::size_t n = text.size();
  const char16_t* s = text.data();
  std::size_t i = pos;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi16(static_cast<short>(a));
  const __m128i vb = _mm_set1_epi16(static_cast<short>(b));
  const __m128i vc = _mm_set1_epi16(static_cast<short>(c));
  auto hits = [&](std::size_t at) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
    return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(x, va), _mm_cmpeq_epi16(x, vb)),
                        _mm_cmpeq_epi16(x, vc));
  };
  // 64 or 32 units at a time while none is found (the usual case: text in step), then 8.
#if defined(ZANDREL_WIDE_VECTORS)
  if (WideVectors()) SkipWithoutUnits(s, n, i, a, b, c);
#endif
  for (; i + 32 <= n; i += 32) {
    const __m128i any =
        _mm_or_si128(_mm_or_si128(hits(i), hits(i + 8)), _mm_or_si128(hits(i + 16), hits(i + 24)));
    // The merged result only tells that these 32 units hold a hit; the loop of 8 finds the first.
    if (_mm_movemask_epi8(any) != 0) break;
  }
  for (; i + 8 <= n; i += 8) {
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits(i)));
    // Only the lowest bit counts, so both bits of a unit may stay: unit 5 sets bits 10 and 11, and
    // 10 / 2 is 5.
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
  }
#endif
  for (; i < n; ++i) {
    if (s[i] == a || s[i] == b || s[i] == c) return i;
  }
  return npos;
}

}  // namespace zandrel
