/*
 * Builds the text of an expected result log by appending formatted lines to one string. The
 * chained methods each add to that string and return the same object, so the order of the calls is
 * the order of the lines. The closing methods are const: they return a copy with an ending added
 * and leave the string as it was, so one builder can give several endings.
 */
#include "tests/support/expected_log.h"

#include "drop/messages.h"
#include "engine/format_text.h"

namespace zandrel::testing {

ExpectedLog::ExpectedLog() : log_(drop_text::kLogHeader) {}

// `count` is written in decimal; the temporary string it becomes lives until the whole statement
// ends, so FormatText can read it.
ExpectedLog& ExpectedLog::Converted(std::string_view name, std::string_view new_name, int count) {
  log_ += FormatText(drop_text::kConvertedLine, {name, new_name, std::to_string(count)});
  return *this;
}

ExpectedLog& ExpectedLog::Unconverted(std::string_view name, std::string_view new_name) {
  log_ += FormatText(drop_text::kUnconvertedLine, {name, new_name});
  return *this;
}

ExpectedLog& ExpectedLog::Skip(std::string_view name) {
  log_ += FormatText(drop_text::kSkipLine, {name});
  return *this;
}

// The folder header is added by every call, just before the folder's own line.
ExpectedLog& ExpectedLog::FolderDone(std::string_view shown, int count) {
  log_ += drop_text::kFolderHeader;
  log_ += FormatText(drop_text::kFolderDoneLine, {shown, std::to_string(count)});
  return *this;
}

std::string ExpectedLog::Done() const { return log_ + std::string(drop_text::kClosingDone); }

// `name`'s line comes before the closing one, and neither is kept in `log_`.
std::string ExpectedLog::Abandoned(std::string_view name) const {
  return log_ + FormatText(drop_text::kAbandonedLine, {name}) +
         std::string(drop_text::kClosingAbandoned);
}

std::string ExpectedLog::FolderRefused() const {
  return log_ + std::string(drop_text::kFolderHeader) + std::string(drop_text::kFolderRefusedLine);
}

std::string ExpectedLog::FolderCancelled() const {
  return log_ + std::string(drop_text::kFolderHeader) +
         std::string(drop_text::kFolderCancelledLine);
}

}  // namespace zandrel::testing
