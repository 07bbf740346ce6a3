/*
 * Scans a settings value once from left to right: blanks, sign, base, then digits up to the first
 * character that is none in that base.
 */
#include "platform/ini_integer.h"

#include <cstdint>
#include <limits>

namespace zandrel {
namespace {

// Gives 99 for a character that is no digit, so the one comparison with the base ends the run;
// "12a" stops at 'a' (10) in decimal.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

}  // namespace

std::optional<int> ParseIniInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\v' ||
                             text[i] == '\f' || text[i] == '\r')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  // The prefix counts only with a hexadecimal digit after it; "0xg" reads as decimal 0.
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      DigitValue(text[i + 2]) < 16) {
    base = 16;
    i += 2;
  }
  // Accumulated as a magnitude that stops growing past the largest one an int can take.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<int>::max()} + 1;
  std::int64_t magnitude = 0;
  std::size_t digits = 0;
  for (; i < text.size() && DigitValue(text[i]) < base; ++i, ++digits) {
    magnitude = magnitude * base + DigitValue(text[i]);
    if (magnitude > kLimit) magnitude = kLimit;
  }
  if (digits == 0) return std::nullopt;
  if (negative) return static_cast<int>(-magnitude);
  // The limit, 2147483648, fits an int only when negated, so the positive side ends one lower.
  return static_cast<int>(magnitude == kLimit ? kLimit - 1 : magnitude);
}

}  // namespace zandrel
