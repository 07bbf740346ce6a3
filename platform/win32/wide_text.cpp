#include "platform/win32/wide_text.h"

#include <windows.h>

#include <cstdio>

#include "platform/catalog.h"
#include "platform/text_encoding.h"

namespace zandrel {
namespace {

constexpr unsigned kUtf8 = CP_UTF8;

// The bytes of `text` in `code_page`, nullopt when a character has no exact spelling.
std::optional<std::string> Narrow(const wchar_t* text, int size, unsigned code_page) {
  if (size == 0) return std::string();
  // UTF-8 spells every character but lone surrogates; other code pages must say they guessed.
  const DWORD flags = code_page == kUtf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  // For UTF-8 the system call fails unless this pointer is null.
  BOOL* used = code_page == kUtf8 ? nullptr : &used_default;
  const int n = ::WideCharToMultiByte(code_page, flags, text, size, nullptr, 0, nullptr, used);
  if (n <= 0 || used_default) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(code_page, flags, text, size, bytes.data(), n, nullptr, used);
  if (used_default) return std::nullopt;
  return bytes;
}

}  // namespace

unsigned SystemCodePage() { return ::GetACP(); }

CodePage CodePageOf(unsigned code_page) {
  // A number the system does not know is taken as single-byte, so callers have no failure to
  // handle.
  return CodePageOfNumber(code_page).value_or(CodePage::SingleByte(code_page));
}

std::optional<std::wstring> WideOf(std::string_view bytes, unsigned code_page) {
  if (bytes.empty()) return std::wstring();
  if (bytes.size() > 0x7FFFFFFF) return std::nullopt;
  const int size = static_cast<int>(bytes.size());
  const int n =
      ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring text(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size, text.data(), n);
  // The way back must give the same bytes: a code page may read two spellings as one character.
  const std::optional<std::string> back = Narrow(text.data(), n, code_page);
  // In code page 932, FA 54 and 81 CA both read as U+FFE2, which is written back as 81 CA, so FA
  // 54 is refused.
  if (!back || *back != bytes) return std::nullopt;
  return text;
}

std::optional<std::string> BytesOf(std::wstring_view text, unsigned code_page) {
  if (text.size() > 0x7FFFFFFF) return std::nullopt;
  std::optional<std::string> bytes = Narrow(text.data(), static_cast<int>(text.size()), code_page);
  // And back again: the bytes must name this very text.
  if (bytes) {
    const std::optional<std::wstring> back = WideOf(*bytes, code_page);
    if (!back || *back != text) return std::nullopt;
  }
  return bytes;
}

std::string ShownBytesOf(std::wstring_view text, unsigned code_page) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    // One character: a surrogate pair counts as one.
    std::size_t length = 1;
    // A lone surrogate stays a single unit and is shown by its own value, such as <U+D83D>.
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      length = 2;
    }
    if (const auto bytes = Narrow(text.data() + i, static_cast<int>(length), code_page)) {
      shown += *bytes;
    } else {
      unsigned value = text[i];
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The longest escape, <U+10FFFF>, takes
      // 11 bytes with its null.
      if (length == 2) value = 0x10000 + ((value - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      char escape[16];
      std::snprintf(escape, sizeof escape, "<U+%04X>", value);
      shown += escape;
    }
    i += length;
  }
  return shown;
}

std::string FromUtf8(std::string_view text, unsigned code_page) {
  if (code_page == kUtf8) return std::string(text);
  const std::optional<std::wstring> wide = WideOf(text, kUtf8);
  // Text that is not valid UTF-8 is passed on unchanged rather than dropped.
  return wide ? ShownBytesOf(*wide, code_page) : std::string(text);
}

namespace {

// The language id FormatMessage takes for `language`; 0 (the system's choice) as written.
DWORD SystemLanguageId(Language language) {
  switch (language) {
    case Language::kJapanese:
      return MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
    case Language::kEnglish:
      return MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    case Language::kAsWritten:
      break;
  }
  return 0;
}

}  // namespace

std::string ErrorText(unsigned long code, unsigned code_page) {
  wchar_t* buffer = nullptr;
  const auto format = [&](DWORD language) {
    return ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  };
  // The reason in the texts' language where the system has it, else in the system's own.
  const DWORD chosen = SystemLanguageId(TextLanguage());
  DWORD n = chosen != 0 ? format(chosen) : 0;
  if (n == 0) n = format(0);
  std::wstring text = n > 0 && buffer != nullptr ? std::wstring(buffer, n) : std::wstring();
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  if (text.empty()) {
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "error %lu", code);
    return fallback;
  }
  return ShownBytesOf(text, code_page);
}

}  // namespace zandrel
