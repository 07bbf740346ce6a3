#include <windows.h>

#include "platform/text_encoding.h"

namespace zandrel {

std::optional<std::u16string> DecodeShiftJis(std::string_view bytes) {
  if (bytes.empty()) return std::u16string();
  // Code page 932 as the system converts it; a byte that stands for no character is refused.
  const int size = static_cast<int>(bytes.size());
  const int units =
      ::MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::u16string out(static_cast<std::size_t>(units), u'\0');
  if (::MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), size,
                            reinterpret_cast<wchar_t*>(out.data()), units) != units) {
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> EncodeShiftJis(std::u16string_view units) {
  if (units.empty()) return std::string();
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(units.data());
  const int size = static_cast<int>(units.size());
  BOOL defaulted = FALSE;
  const int bytes =
      ::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide, size, nullptr, 0, nullptr, &defaulted);
  if (bytes <= 0 || defaulted) return std::nullopt;
  std::string out(static_cast<std::size_t>(bytes), '\0');
  if (::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide, size, out.data(), bytes, nullptr,
                            &defaulted) != bytes ||
      defaulted) {
    return std::nullopt;
  }
  return out;
}

}  // namespace zandrel
