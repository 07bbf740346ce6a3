#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/code_page.h"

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
// As UpperBytes for text in `code_page` that starts a character at `in`: the second byte of a
// double-byte character is left as it is.
void UpperChars(const char* in, std::size_t size, char* out, const CodePage& code_page);
// Upper and lower case of `text` in `code_page`: only ASCII letters that are characters of their
// own change, never the second byte of a double-byte character.
std::string Upper(std::string_view text, const CodePage& code_page = CodePage::kUtf8);
std::string Lower(std::string_view text, const CodePage& code_page = CodePage::kUtf8);

// The title form of `text` in `code_page`: its first ASCII letter that is a character of its own
// upper, every other one lower ("sakura", "SAKURA", "saKura": "Sakura").
std::string Title(std::string_view text, const CodePage& code_page = CodePage::kUtf8);

// What the pass does with an occurrence spelled as FROM's title form, when that is a variant.
enum class TitleCase {
  kVariant,   // asked about or answered as every other variant
  kReplaced,  // replaced by TO's title form, without a question
};

// Case class of an occurrence: which kinds of letters it holds.
enum class CaseClass {
  kNoLetter = 0,
  kLower = 1,
  kUpper = 2,
  kMixed = 3,
};

// The case class of `occurrence`, text in `code_page` that starts a character: only ASCII letters
// that are characters of their own count.
CaseClass ClassifyCase(std::string_view occurrence, const CodePage& code_page = CodePage::kUtf8);

// True when `text` holds an ASCII letter that is a character of its own in `code_page`.
bool HasLetter(std::string_view text, const CodePage& code_page = CodePage::kUtf8);

}  // namespace zandrel
