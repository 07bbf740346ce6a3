#pragma once

#include <string>
#include <string_view>

#include "ui/shell/text_converter.h"

namespace zandrel::shell {

// The text a control shows for the byte string `bytes`: CR LF becomes LF, and `converter` reads
// the rest. The result is valid UTF-8.
std::string ToWidgetText(std::string_view bytes, const TextConverter& converter);

// The byte string for a control's UTF-8 text: LF becomes CR LF, `converter` writes the rest.
std::string FromWidgetText(std::string_view text, const TextConverter& converter);

// Whether `bytes` converts piecewise: whole characters that do not end inside a CR LF pair.
bool ConvertsPiecewise(std::string_view bytes, const TextConverter& converter);

// A control's text as exchanged: the bytes set into it and the text shown for them, so that
// bytes that `converter` cannot read come back unchanged while the user leaves the text alone.
class ExchangedText {
 public:
  explicit ExchangedText(const TextConverter& converter) : converter_(&converter) {}
  // Remembers `bytes` and returns the text to show.
  const std::string& Set(std::string bytes);
  // The bytes for what the control shows now: the remembered bytes when it is unchanged.
  std::string Get(std::string_view shown_now) const;
  const std::string& bytes() const { return bytes_; }
  const std::string& shown() const { return shown_; }
  // Appends `more` when both the held and the new bytes convert piecewise; returns the text to
  // append to the control, or false (nothing changed) when the whole text must be set instead.
  bool Append(std::string_view more, std::string& shown_more);

 private:
  const TextConverter* converter_;
  std::string bytes_;
  std::string shown_;
};

}  // namespace zandrel::shell
