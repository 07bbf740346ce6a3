/*
 * Converts between UTF-16 and a numbered code page with the system's own converter. Both
 * directions call it twice, first to measure and then to fill, and give nullopt rather than text
 * with a substituted character.
 */
#include <windows.h>

#include "platform/text_encoding.h"

namespace zandrel {

std::optional<std::u16string> DecodeCodePage(std::string_view bytes, unsigned number) {
  // The converter treats a length of zero as an error, so empty text is answered here.
  if (bytes.empty()) return std::u16string();
  // The code page as the system converts it; a byte that stands for no character is refused.
  const int size = static_cast<int>(bytes.size());
  const int units =
      ::MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::u16string out(static_cast<std::size_t>(units), u'\0');
  if (::MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, bytes.data(), size,
                            reinterpret_cast<wchar_t*>(out.data()), units) != units) {
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> EncodeCodePage(std::u16string_view units, unsigned number) {
  if (units.empty()) return std::string();
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(units.data());
  const int size = static_cast<int>(units.size());
  BOOL defaulted = FALSE;
  const int bytes = ::WideCharToMultiByte(number, WC_NO_BEST_FIT_CHARS, wide, size, nullptr, 0,
                                          nullptr, &defaulted);
  // A character without bytes is replaced by the default one and the count stays positive, so only
  // the flag tells that text was lost.
  if (bytes <= 0 || defaulted) return std::nullopt;
  std::string out(static_cast<std::size_t>(bytes), '\0');
  if (::WideCharToMultiByte(number, WC_NO_BEST_FIT_CHARS, wide, size, out.data(), bytes, nullptr,
                            &defaulted) != bytes ||
      defaulted) {
    return std::nullopt;
  }
  return out;
}

std::optional<CodePage> CodePageOfNumber(unsigned number) {
  if (number == CodePage::kUtf8Number) return CodePage::kUtf8;
  // The lead-byte ranges the system gives, pairs ending in a pair of zeros.
  CPINFOEXW info{};
  if (!::GetCPInfoExW(number, 0, &info)) return std::nullopt;
  CodePage code_page = CodePage::SingleByte(number);
  // For 932 the list begins 81 9F E0 FC 00 00: two ranges are added, and the zero at i = 4 ends
  // the loop. A single-byte code page lists none.
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
    code_page.AddLeadBytes({info.LeadByte[i], info.LeadByte[i + 1]});
  }
  return code_page;
}

}  // namespace zandrel
