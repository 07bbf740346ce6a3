#include "engine/find_units.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/utf16_units.h"
#include "tests/support/vector_width.h"

namespace zandrel {
namespace {

// The leftmost match by the definition: equal units, or the same ASCII letter in another case.
std::size_t NaiveFind(std::u16string_view text, std::u16string_view needle, bool any_case,
                      std::size_t pos) {
  auto upper = [](char16_t u) { return u >= u'a' && u <= u'z' ? char16_t(u - 0x20) : u; };
  for (std::size_t i = pos; i + needle.size() <= text.size(); ++i) {
    bool equal = true;
    for (std::size_t j = 0; equal && j < needle.size(); ++j) {
      equal = any_case ? upper(text[i + j]) == upper(needle[j]) : text[i + j] == needle[j];
    }
    if (equal) return i;
  }
  return std::u16string_view::npos;
}

using UnitSearch = testing::VectorWidthTest;
INSTANTIATE_TEST_SUITE_P(Vectors, UnitSearch, ::testing::Bool(), testing::VectorWidthName);

TEST_P(UnitSearch, NeedlesFindWhatTheDefinitionFindsShortOrLong) {
  // Letters in both cases, a unit that differs from a letter only in its case bit's byte, a
  // unit whose low byte is a letter, and a swapped letter.
  const char16_t alphabet[] = {u'a', u'A', u'b', 0x0161, 0x4100, u'\n'};
  std::mt19937 random(7);
  auto pick = [&](std::size_t length) {
    std::u16string s;
    for (std::size_t i = 0; i < length; ++i) s += alphabet[random() % std::size(alphabet)];
    return s;
  };
  int found = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::size_t k = 1 + random() % (round % 2 == 0 ? 4 : 60);
    // Long needles are drawn from the text, so that they occur.
    std::u16string text = pick(random() % 300);
    std::u16string needle = pick(k);
    if (text.size() > k && random() % 2 == 0) {
      needle = text.substr(random() % (text.size() - k), k);
      for (char16_t& u : needle) {
        if (random() % 3 == 0 && ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))) u ^= 0x20;
      }
    }
    const bool any_case = round % 3 != 0;
    const std::size_t pos = text.empty() ? 0 : random() % (text.size() + 1);
    const std::size_t expected = NaiveFind(text, needle, any_case, pos);
    found += expected != std::u16string::npos;
    for (const bool swapped : {false, true}) {
      SCOPED_TRACE("round " + std::to_string(round) + (swapped ? " swapped" : ""));
      const UnitNeedle stored(StoredUnits(needle, swapped), any_case, swapped);
      EXPECT_EQ(stored.Find(StoredUnits(text, swapped), pos), expected);
    }
  }
  EXPECT_GT(found, 1000);
}

// The first of three units, in texts where they are rare, common or missing.
TEST_P(UnitSearch, AnyOfThreeUnitsIsFoundFirst) {
  std::mt19937 random(16);
  const char16_t a = u'\n', b = 0xD800, c = 0xDC00;
  for (int round = 0; round < 3000; ++round) {
    std::u16string text(random() % 400, u'x');
    for (std::size_t i = 0, n = random() % 4; i < n && !text.empty(); ++i) {
      text[random() % text.size()] = std::u16string{a, b, c, 0xD7FF}[random() % 4];
    }
    const std::size_t pos = text.empty() ? 0 : random() % (text.size() + 1);
    std::size_t expected = std::u16string::npos;
    for (std::size_t i = pos; i < text.size() && expected == std::u16string::npos; ++i) {
      if (text[i] == a || text[i] == b || text[i] == c) expected = i;
    }
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(FindAnyOfUnits(text, a, b, c, pos), expected);
  }
}

TEST(UnitNeedle, LongNeedlesStayLinear) {
  // Every position is a candidate and the needle differs only in its middle: the filter alone
  // would compare half the needle at each position.
  const std::u16string needle = std::u16string(2000, u'a') + u'b' + std::u16string(2000, u'a');
  const std::u16string text(1 << 20, u'A');
  const UnitNeedle any_case(needle, true, false);
  EXPECT_EQ(any_case.Find(text, 0), std::u16string::npos);
  EXPECT_EQ(any_case.Find(text + needle, 5), text.size());
}

}  // namespace
}  // namespace zandrel
