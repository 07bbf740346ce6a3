#pragma once

#include <string_view>

// The Windows backend's own texts, UTF-8, byte for byte.
namespace zandrel::shell::win32::text {

// A character typed or pasted that the system code page cannot spell (%s: the character).
inline constexpr std::string_view kUnspellableTyped =
    "この文字はシステムの文字コードで書けないため入力できません: %s";
// A dropped name with such a character (%s: the name, the character shown as <U+XXXX>).
inline constexpr std::string_view kUnspellableDropped =
    "システムの文字コードで書けない文字を含む名前のため、このドロップは変換しません:\n%s";

// A name on the command line with such a character, before the name shown with <U+XXXX>.
inline constexpr std::string_view kUnspellableArgument =
    "システムの文字コードで書けない文字を含む名前のため、開けません:\n";

}  // namespace zandrel::shell::win32::text
