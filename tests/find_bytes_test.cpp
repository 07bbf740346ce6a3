#include "engine/find_bytes.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/case_forms.h"
#include "tests/support/vector_width.h"

namespace zandrel {
namespace {

// The plain definition: the first position where every byte agrees, case-folded when asked.
std::size_t Naive(std::string_view text, std::string_view needle, std::size_t pos, bool fold) {
  if (needle.empty()) return std::string_view::npos;
  for (std::size_t i = pos; i + needle.size() <= text.size(); ++i) {
    bool equal = true;
    for (std::size_t j = 0; j < needle.size() && equal; ++j) {
      equal = (fold ? UpperByte(text[i + j]) : text[i + j]) == needle[j];
    }
    if (equal) return i;
  }
  return std::string_view::npos;
}

// Random texts over a small alphabet that holds both cases of a letter, the bytes that differ from
// them only in bit 0x20 ('@', '`', 0xC1) and a high byte, with needles of every length class:
// short (the vector filter, across 16-byte blocks and at the very end) and long (windows).
using FindBytesAgrees = testing::VectorWidthTest;
INSTANTIATE_TEST_SUITE_P(Vectors, FindBytesAgrees, ::testing::Bool(), testing::VectorWidthName);

TEST_P(FindBytesAgrees, WithThePlainDefinition) {
  std::mt19937 random(20261222);
  const char alphabet[] = {'a', 'A', 'b', 'B', '@', '`', '\xc1', '\xe1', '\n'};
  auto pick = [&](std::size_t size, int letters) {
    std::string s;
    for (std::size_t i = 0; i < size; ++i) s += alphabet[random() % letters];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    const int letters = 2 + static_cast<int>(random() % 8);
    const std::size_t k = 1 + random() % (round % 10 == 0 ? 80 : 6);
    std::string text = pick(random() % 300, letters);
    const std::string needle = pick(k, letters);
    if (random() % 2 && text.size() >= k) {
      text.replace(random() % (text.size() - k + 1), k, needle);  // plant an occurrence
    }
    const std::size_t pos = text.empty() ? 0 : random() % (text.size() + 2);
    SCOPED_TRACE(::testing::Message() << "text " << ::testing::PrintToString(text) << " needle "
                                      << ::testing::PrintToString(needle) << " pos " << pos);
    ASSERT_EQ(FindBytes(text, needle, pos), Naive(text, needle, pos, false));
    const std::string upper = Upper(needle);
    ASSERT_EQ(FindAnyCase(text, upper, pos), Naive(text, upper, pos, true));
  }
}

TEST(FindBytes, EdgesOfTheText) {
  EXPECT_EQ(FindBytes("abc", "", 0), std::string_view::npos);
  EXPECT_EQ(FindBytes("abc", "abcd", 0), std::string_view::npos);
  EXPECT_EQ(FindBytes("abc", "c", 3), std::string_view::npos);
  EXPECT_EQ(FindBytes("abc", "c", 7), std::string_view::npos);
  const std::string long_text = std::string(100000, 'x') + "MyApp";
  EXPECT_EQ(FindAnyCase(long_text, "MYAPP", 0), 100000u);
  const std::string long_needle(40, 'Q');
  EXPECT_EQ(FindAnyCase(std::string(70000, 'q'), long_needle, 5), 5u);
  EXPECT_EQ(FindAnyCase(std::string(70000, 'q') + "x", long_needle + "X", 0), 70000u - 40u);
}

}  // namespace
}  // namespace zandrel
