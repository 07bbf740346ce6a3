/*
 * Implements the converter for systems whose byte strings are already UTF-8, so only reading needs
 * repair and writing is a plain copy.
 */
#include "ui/shell/text_converter.h"

#include "platform/text_encoding.h"

namespace zandrel::shell {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

class Utf8TextConverter final : public TextConverter {
 public:
  std::string ToUtf8(std::string_view bytes) const override {
    std::string out;
    // Only a first guess: a replaced byte grows to three.
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
      const std::size_t length = Utf8SequenceLength(bytes, i);
      if (length == 0) {
        out += kReplacement;
        // Moving on by one byte lets reading resume at the next character: "a\xFFb" becomes a,
        // U+FFFD, b.
        ++i;
      } else {
        out.append(bytes.substr(i, length));
        i += length;
      }
    }
    return out;
  }
  std::string FromUtf8(std::string_view text) const override { return std::string(text); }
  bool IsWhole(std::string_view bytes) const override {
    for (std::size_t i = 0; i < bytes.size();) {
      const std::size_t length = Utf8SequenceLength(bytes, i);
      if (length == 0) return false;
      i += length;
    }
    return true;
  }
};

}  // namespace

const TextConverter& Utf8Converter() {
  // Built on the first call and shared by all callers.
  static const Utf8TextConverter converter;
  return converter;
}

}  // namespace zandrel::shell
