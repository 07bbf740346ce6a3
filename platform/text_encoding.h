#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace zandrel {

// UTF-16 of `bytes`, text in `code_page`; nullopt when they are no valid text there.
std::optional<std::u16string> DecodeText(std::string_view bytes, const CodePage& code_page);

// Bytes of `units` in `code_page`; nullopt when a character has none there (no best fit is taken).
std::optional<std::string> EncodeText(std::u16string_view units, const CodePage& code_page);

// UTF-16 of `bytes`, text in UTF-8; nullopt for anything but well-formed UTF-8 (overlong forms,
// encoded surrogates, values past U+10FFFF and cut sequences are refused). The same everywhere.
std::optional<std::u16string> DecodeUtf8(std::string_view bytes);

// UTF-8 of `units`; nullopt when a surrogate is unpaired. The same everywhere.
std::optional<std::string> EncodeUtf8(std::u16string_view units);

// The length (1 to 4) of the well-formed UTF-8 sequence at `at` in `bytes`; 0 when the byte there
// starts none (by DecodeUtf8's rules).
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t at);

// Appends the UTF-8 of `code`, a Unicode scalar value (no surrogate, at most U+10FFFF).
void AppendUtf8(char32_t code, std::string& out);

// UTF-16 of `bytes`, text in the Windows code page `number` (932 is Shift-JIS with the Windows
// extensions); nullopt when a byte or pair of bytes stands for no character, or when the system
// has no such code page. Each platform supplies it.
std::optional<std::u16string> DecodeCodePage(std::string_view bytes, unsigned number);

// Bytes of `units` in the Windows code page `number`; nullopt when a character has none there
// (no best fit is taken). Each platform supplies it.
std::optional<std::string> EncodeCodePage(std::u16string_view units, unsigned number);

// The two above for code page 932.
inline std::optional<std::u16string> DecodeShiftJis(std::string_view bytes) {
  return DecodeCodePage(bytes, 932);
}
inline std::optional<std::string> EncodeShiftJis(std::u16string_view units) {
  return EncodeCodePage(units, 932);
}

// The code page `number` with its lead bytes as the system's converter tells them (bytes that
// cannot stand alone but start a pair); nullopt when the system has no such code page. Each
// platform supplies it.
std::optional<CodePage> CodePageOfNumber(unsigned number);

}  // namespace zandrel
