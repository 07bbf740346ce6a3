#pragma once

#include <string>
#include <string_view>

namespace zandrel::shell {

// The text a control shows for the byte string `bytes`: CR LF becomes LF, and each byte that is
// not part of a valid UTF-8 sequence becomes U+FFFD. The result is valid UTF-8.
std::string ToWidgetText(std::string_view bytes);

// The byte string for a control's UTF-8 text: LF becomes CR LF.
std::string FromWidgetText(std::string_view text);

// Whether `bytes` converts piecewise: valid UTF-8 that does not end inside a CR LF pair.
bool ConvertsPiecewise(std::string_view bytes);

// A control's text as exchanged: the bytes set into it and the text shown for them, so that
// bytes that are not UTF-8 come back unchanged while the user leaves the text alone.
class ExchangedText {
 public:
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
  std::string bytes_;
  std::string shown_;
};

}  // namespace zandrel::shell
