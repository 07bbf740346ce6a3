#pragma once

#include <string>
#include <string_view>

#include "ui/shell/text_converter.h"

namespace zandrel::shell::win32 {

// The shell's bytes in an ANSI code page, read and written through the system's converters.
class CodePageConverter final : public TextConverter {
 public:
  explicit CodePageConverter(unsigned code_page) : code_page_(code_page) {}
  std::string ToUtf8(std::string_view bytes) const override;
  // Characters the code page cannot spell come out as "<U+XXXX>", never as a look-alike.
  std::string FromUtf8(std::string_view text) const override;
  bool IsWhole(std::string_view bytes) const override;
  unsigned code_page() const { return code_page_; }

 private:
  unsigned code_page_;
};

// UTF-8 and UTF-16, the windows' own text: LF in UTF-8 is CR LF in the window.
std::wstring WindowTextOf(std::string_view utf8);
std::string Utf8OfWindowText(std::wstring_view text);

// The first character of `text` that `code_page` cannot spell, as "<U+XXXX>"; "" when there is
// none. U+FFFD, which a control shows for bytes the code page cannot read, is not counted.
std::string FirstUnspellable(std::wstring_view text, unsigned code_page);

}  // namespace zandrel::shell::win32
