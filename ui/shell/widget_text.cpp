/*
 * Converts between stored bytes with CR LF line ends and the LF text of a widget. ExchangedText
 * keeps both forms together, so that unedited text returns its original bytes.
 */
#include "ui/shell/widget_text.h"

namespace zandrel::shell {

std::string ToWidgetText(std::string_view bytes, const TextConverter& converter) {
  std::string lines;
  lines.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only a CR directly before LF is dropped; a lone CR stays.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    lines += bytes[i];
  }
  return converter.ToUtf8(lines);
}

std::string FromWidgetText(std::string_view text, const TextConverter& converter) {
  const std::string bytes = converter.FromUtf8(text);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (const char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool ConvertsPiecewise(std::string_view bytes, const TextConverter& converter) {
  // A final CR might pair with an LF at the start of the next piece, which separate conversion
  // would miss.
  return (bytes.empty() || bytes.back() != '\r') && converter.IsWhole(bytes);
}

const std::string& ExchangedText::Set(std::string bytes) {
  bytes_ = std::move(bytes);
  shown_ = ToWidgetText(bytes_, *converter_);
  return shown_;
}

std::string ExchangedText::Get(std::string_view shown_now) const {
  // Converting back could alter bytes: a lone LF, for instance, would return as CR LF.
  if (shown_now == shown_) return bytes_;
  return FromWidgetText(shown_now, *converter_);
}

bool ExchangedText::Append(std::string_view more, std::string& shown_more) {
  if (!ConvertsPiecewise(bytes_, *converter_) || !ConvertsPiecewise(more, *converter_)) {
    return false;
  }
  // A text that starts with LF after held bytes would pair with nothing: piecewise is exact.
  shown_more = ToWidgetText(more, *converter_);
  // Both forms grow together, so Get can still recognise unchanged text.
  bytes_.append(more);
  shown_.append(shown_more);
  return true;
}

}  // namespace zandrel::shell
