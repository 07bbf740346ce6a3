#include <iconv.h>

#include <bit>

#include "platform/text_encoding.h"

namespace zandrel {

std::optional<std::u16string> DecodeShiftJis(std::string_view bytes) {
  // The C library's converter for the Windows code page 932, into UTF-16 of this machine's order.
  const iconv_t cd =
      ::iconv_open(std::endian::native == std::endian::big ? "UTF-16BE" : "UTF-16LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::u16string out(bytes.size(), u'\0');  // a byte never makes more than one unit
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* to = reinterpret_cast<char*>(out.data());
  std::size_t to_left = out.size() * sizeof(char16_t);
  const std::size_t converted = ::iconv(cd, &in, &in_left, &to, &to_left);
  ::iconv_close(cd);
  if (converted == static_cast<std::size_t>(-1) || in_left != 0) return std::nullopt;
  out.resize(out.size() - to_left / sizeof(char16_t));
  return out;
}

std::optional<std::string> EncodeShiftJis(std::u16string_view units) {
  const iconv_t cd =
      ::iconv_open("CP932", std::endian::native == std::endian::big ? "UTF-16BE" : "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(units.size() * 2, '\0');  // a unit never makes more than two bytes
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(units.data()));
  std::size_t in_left = units.size() * sizeof(char16_t);
  char* to = out.data();
  std::size_t to_left = out.size();
  const std::size_t converted = ::iconv(cd, &in, &in_left, &to, &to_left);
  ::iconv_close(cd);
  if (converted == static_cast<std::size_t>(-1) || in_left != 0) return std::nullopt;
  out.resize(out.size() - to_left);
  return out;
}

}  // namespace zandrel
