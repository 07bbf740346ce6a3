#pragma once

#include <string>
#include <string_view>

namespace zandrel::shell {

// How a backend reads the shell's byte strings, which are in the system code page, as the UTF-8
// its widgets take, and back. Each backend chooses the one of its system.
class TextConverter {
 public:
  virtual ~TextConverter() = default;
  // The UTF-8 text for `bytes`: each byte that starts no character of the code page becomes
  // U+FFFD. The result is valid UTF-8.
  virtual std::string ToUtf8(std::string_view bytes) const = 0;
  // The bytes for the UTF-8 `text`.
  virtual std::string FromUtf8(std::string_view text) const = 0;
  // Whether `bytes` is whole characters of the code page, so that its pieces convert as it does.
  virtual bool IsWhole(std::string_view bytes) const = 0;
};

// The converter of a system whose code page is UTF-8.
const TextConverter& Utf8Converter();

}  // namespace zandrel::shell
