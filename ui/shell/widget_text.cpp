#include "ui/shell/widget_text.h"

namespace zandrel::shell {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at `i`, or 0 when the byte there starts none.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t length = SequenceLength(s, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace

std::string ToWidgetText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      ++i;
      continue;
    }
    const std::size_t length = SequenceLength(bytes, i);
    if (length == 0) {
      out += kReplacement;
      ++i;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string FromWidgetText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool ConvertsPiecewise(std::string_view bytes) {
  return (bytes.empty() || bytes.back() != '\r') && ValidUtf8(bytes);
}

const std::string& ExchangedText::Set(std::string bytes) {
  bytes_ = std::move(bytes);
  shown_ = ToWidgetText(bytes_);
  return shown_;
}

std::string ExchangedText::Get(std::string_view shown_now) const {
  if (shown_now == shown_) return bytes_;
  return FromWidgetText(shown_now);
}

bool ExchangedText::Append(std::string_view more, std::string& shown_more) {
  if (!ConvertsPiecewise(bytes_) || !ConvertsPiecewise(more)) return false;
  // A text that starts with LF after held bytes would pair with nothing: piecewise is exact.
  shown_more = ToWidgetText(more);
  bytes_.append(more);
  shown_.append(shown_more);
  return true;
}

}  // namespace zandrel::shell
