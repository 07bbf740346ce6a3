#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace zandrel {

// The ANSI code page of this process (GetACP()), in which every byte string of the program is.
unsigned SystemCodePage();

// What the core needs to know of `code_page`: its lead bytes, as the system tells them.
CodePage CodePageOf(unsigned code_page);

// The UTF-16 text of `bytes` in `code_page`; nullopt when they are no text in it.
std::optional<std::wstring> WideOf(std::string_view bytes, unsigned code_page);

// The bytes of `text` in `code_page`; nullopt when a character has no exact spelling in it (no
// best-fit look-alike and no "?" is ever put in its place).
std::optional<std::string> BytesOf(std::wstring_view text, unsigned code_page);

// The bytes of `text` in `code_page` for a person to read: each character without a spelling as
// "<U+XXXX>", so that a name can be shown that cannot be used.
std::string ShownBytesOf(std::wstring_view text, unsigned code_page);

// The UTF-8 `text` in `code_page`, characters without a spelling shown as "<U+XXXX>".
std::string FromUtf8(std::string_view text, unsigned code_page);

// The system's text for the error `code`, in `code_page`, without its line end.
std::string ErrorText(unsigned long code, unsigned code_page);

}  // namespace zandrel
