#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

// A searched run of UTF-16 units, stored as the text stores them; with `any_case`, each ASCII
// letter matches in either case. Short needles go through a vector filter on their first and last
// units; longer ones through a search whose time stays linear whatever the text.
class UnitNeedle {
 public:
  UnitNeedle() = default;
  UnitNeedle(std::u16string_view stored, bool any_case, bool swapped);

  std::size_t size() const { return value_.size(); }
  // Leftmost position at or after `pos` where the needle occurs in `text`; npos when absent or
  // when the needle is empty.
  std::size_t Find(std::u16string_view text, std::size_t pos) const;

 private:
  bool MatchesAt(const char16_t* text) const;
  std::size_t FindLong(std::u16string_view text, std::size_t pos) const;
  // Find's filter 16 positions at a time with AVX2, from `i` while a block and the needle's last
  // unit after it fit: the first match, or npos with `i` at the first position not tested.
  std::size_t FindWide(const char16_t* s, std::size_t n, std::size_t& i) const;
  // `unit` as compared with the needle's units: a letter's case bit set when matching any case.
  char16_t Folded(char16_t unit) const;

  std::u16string value_;  // each unit with its mask set
  std::u16string mask_;   // the case bit of a letter matched in either case, as stored; else 0
  std::vector<std::size_t> border_;  // long needles: the longest border of each prefix
  bool any_case_ = false;
  bool swapped_ = false;
};

// Position of the last `unit` in `text` at or after `begin` and before `end`; npos when none.
std::size_t FindLastUnit(std::u16string_view text, char16_t unit, std::size_t begin,
                         std::size_t end);

// Position of the first of `a`, `b` or `c` in `text` at or after `pos`; npos when none occurs.
std::size_t FindAnyOfUnits(std::u16string_view text, char16_t a, char16_t b, char16_t c,
                           std::size_t pos);

}  // namespace zandrel
