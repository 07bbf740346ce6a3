#include <iconv.h>

#include <bit>
#include <cerrno>
#include <string>

#include "platform/text_encoding.h"

namespace zandrel {
namespace {

const char* NativeUtf16() {
  return std::endian::native == std::endian::big ? "UTF-16BE" : "UTF-16LE";
}

// The C library's name of the Windows code page `number`.
std::string IconvName(unsigned number) { return "CP" + std::to_string(number); }

// One converter, closed when it goes out of scope.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(::iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts all `in_left` bytes at `in`; false, with errno set, when it stops before.
  bool Convert(char* in, std::size_t in_left, char*& to, std::size_t& to_left) {
    const std::size_t converted = ::iconv(cd_, &in, &in_left, &to, &to_left);
    return converted != static_cast<std::size_t>(-1) && in_left == 0;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::optional<std::u16string> DecodeCodePage(std::string_view bytes, unsigned number) {
  Converter converter(NativeUtf16(), IconvName(number));
  if (!converter.ok()) return std::nullopt;
  std::u16string out(bytes.size(), u'\0');  // a byte never makes more than one unit
  char* to = reinterpret_cast<char*>(out.data());
  std::size_t to_left = out.size() * sizeof(char16_t);
  if (!converter.Convert(const_cast<char*>(bytes.data()), bytes.size(), to, to_left)) {
    return std::nullopt;
  }
  out.resize(out.size() - to_left / sizeof(char16_t));
  return out;
}

std::optional<std::string> EncodeCodePage(std::u16string_view units, unsigned number) {
  Converter converter(IconvName(number), NativeUtf16());
  if (!converter.ok()) return std::nullopt;
  std::string out(units.size() * 2, '\0');  // a unit never makes more than two bytes
  char* to = out.data();
  std::size_t to_left = out.size();
  if (!converter.Convert(reinterpret_cast<char*>(const_cast<char16_t*>(units.data())),
                         units.size() * sizeof(char16_t), to, to_left)) {
    return std::nullopt;
  }
  out.resize(out.size() - to_left);
  return out;
}

std::optional<CodePage> CodePageOfNumber(unsigned number) {
  if (number == CodePage::kUtf8Number) return CodePage::kUtf8;
  CodePage code_page = CodePage::SingleByte(number);
  // A lead byte alone is a cut sequence to the converter, which no other byte is.
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    Converter converter(NativeUtf16(), IconvName(number));
    if (!converter.ok()) return std::nullopt;
    char in = static_cast<char>(byte);
    char16_t unit[2];
    char* to = reinterpret_cast<char*>(unit);
    std::size_t to_left = sizeof unit;
    if (!converter.Convert(&in, 1, to, to_left) && errno == EINVAL) {
      code_page.AddLeadBytes({static_cast<unsigned char>(byte), static_cast<unsigned char>(byte)});
    }
  }
  return code_page;
}

}  // namespace zandrel
