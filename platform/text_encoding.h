#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace zandrel {

// UTF-16 of `bytes`, text in `code_page`; nullopt when they are no valid text there.
std::optional<std::u16string> DecodeText(std::string_view bytes, CodePage code_page);

// UTF-16 of `bytes`, text in UTF-8; nullopt for anything but well-formed UTF-8 (overlong forms,
// encoded surrogates, values past U+10FFFF and cut sequences are refused). The same everywhere.
std::optional<std::u16string> DecodeUtf8(std::string_view bytes);

// UTF-8 of `units`; nullopt when a surrogate is unpaired. The same everywhere.
std::optional<std::string> EncodeUtf8(std::u16string_view units);

// UTF-16 of `bytes`, text in code page 932 (Shift-JIS with the Windows extensions); nullopt when
// a byte or pair of bytes stands for no character. Each platform supplies it.
std::optional<std::u16string> DecodeShiftJis(std::string_view bytes);

// Code page 932 bytes of `units`; nullopt when a character has none there (no best fit is taken).
// Each platform supplies it.
std::optional<std::string> EncodeShiftJis(std::u16string_view units);

}  // namespace zandrel
