/*
 * Converts bytes of an ANSI code page to UTF-8 and back, with UTF-16 as the step between, and
 * window text to and from UTF-8. ToUtf8 tries the whole string first and falls back to single
 * characters when that fails. IsWhole cuts the bytes with the same CharLength, so both agree on
 * where a character starts. FirstUnspellable works the same way on UTF-16: a whole attempt first,
 * then a search for the culprit.
 */
#include "ui/shell/win32/code_page_converter.h"

#include <windows.h>

#include <optional>

#include "platform/win32/wide_text.h"

namespace zandrel::shell::win32 {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the character of `code_page` at `i`: 2 for a lead byte with a byte after it.
std::size_t CharLength(std::string_view bytes, std::size_t i, unsigned code_page) {
  const auto byte = static_cast<BYTE>(bytes[i]);
  if (byte >= 0x80 && ::IsDBCSLeadByteEx(code_page, byte) && i + 1 < bytes.size()) return 2;
  return 1;
}

std::string Utf8Of(std::wstring_view text) {
  std::optional<std::string> utf8 = BytesOf(text, CP_UTF8);
  return utf8 ? *std::move(utf8) : std::string();
}

}  // namespace

std::string CodePageConverter::ToUtf8(std::string_view bytes) const {
  if (const std::optional<std::wstring> wide = WideOf(bytes, code_page_)) return Utf8Of(*wide);
  // Character by character: what the code page cannot read becomes U+FFFD, byte by byte.
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = CharLength(bytes, i, code_page_);
    if (const auto one = WideOf(bytes.substr(i, length), code_page_)) {
      out += Utf8Of(*one);
      i += length;
    } else {
      out += kReplacement;
      // Only one byte is skipped after a failed pair, so the second byte gets its own try as the
      // start of a character.
      ++i;
    }
  }
  return out;
}

std::string CodePageConverter::FromUtf8(std::string_view text) const {
  return zandrel::FromUtf8(text, code_page_);
}

bool CodePageConverter::IsWhole(std::string_view bytes) const {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<BYTE>(bytes[i]);
    // Tested before CharLength, which gives a lead byte at the very end a length of 1.
    if (byte >= 0x80 && ::IsDBCSLeadByteEx(code_page_, byte) && i + 1 >= bytes.size()) {
      return false;
    }
    const std::size_t length = CharLength(bytes, i, code_page_);
    if (!WideOf(bytes.substr(i, length), code_page_)) return false;
    i += length;
  }
  return true;
}

std::wstring WindowTextOf(std::string_view utf8) {
  std::string crlf;
  crlf.reserve(utf8.size() + utf8.size() / 16);
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // An LF that already follows a CR is left alone: "a\nb\r\nc" becomes "a\r\nb\r\nc".
    if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r')) crlf += '\r';
    crlf += utf8[i];
  }
  std::optional<std::wstring> wide = WideOf(crlf, CP_UTF8);
  return wide ? *std::move(wide) : std::wstring();
}

std::string Utf8OfWindowText(std::wstring_view text) {
  std::wstring lf;
  lf.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR without an LF after it stays.
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    lf += text[i];
  }
  return Utf8Of(lf);
}

std::string FirstUnspellable(std::wstring_view text, unsigned code_page) {
  if (BytesOf(text, code_page)) return {};
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    // A high surrogate is tested with the unit after it, since half a pair cannot be converted.
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size()) length = 2;
    const std::wstring_view one = text.substr(i, length);
    if (one != L"\uFFFD" && !BytesOf(one, code_page)) return ShownBytesOf(one, code_page);
    i += length;
  }
  return {};
}

}  // namespace zandrel::shell::win32
