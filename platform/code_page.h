#pragma once

#include <cstddef>
#include <string_view>

namespace zandrel {

// The system code page, as far as the core cares: which bytes start a double-byte character.
enum class CodePage {
  kUtf8,      // UTF-8 and every other code page without double-byte lead bytes
  kShiftJis,  // code page 932: 0x81-0x9F and 0xE0-0xFC start a double-byte character
};

// True when `byte` starts a double-byte character in `code_page`.
constexpr bool IsLeadByte(CodePage code_page, unsigned char byte) {
  return code_page == CodePage::kShiftJis &&
         ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
}

// Position of the last `c` in `text`, walking character by character in `code_page`, so that the
// second byte of a double-byte character is never taken for `c`; npos when there is none.
std::size_t FindLastChar(std::string_view text, char c, CodePage code_page);

}  // namespace zandrel
