#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zandrel {

// ASCII case mapping, byte by byte (the C locale); every other byte is left as it is.
constexpr char UpperByte(char c) {
  return static_cast<char>(c - ((static_cast<unsigned char>(c - 'a') < 26u) << 5));
}
constexpr char LowerByte(char c) {
  return static_cast<char>(c + ((static_cast<unsigned char>(c - 'A') < 26u) << 5));
}

// Writes upper() of `size` bytes of `in` to `out` (which may be `in`).
void UpperBytes(const char* in, std::size_t size, char* out);
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);

// Case class of an occurrence: which kinds of letters it holds.
enum class CaseClass {
  kNoLetter = 0,
  kLower = 1,
  kUpper = 2,
  kMixed = 3,
};

CaseClass ClassifyCase(std::string_view occurrence);

// True when `text` holds an ASCII letter.
bool HasLetter(std::string_view text);

}  // namespace zandrel
