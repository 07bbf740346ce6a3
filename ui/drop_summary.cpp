#include "ui/drop_summary.h"

#include "platform/escaped_text.h"
#include "platform/system_text.h"
#include "ui/fill_in.h"
#include "ui/messages.h"

namespace zandrel::ui {
namespace {

void CountLine(std::string& text, std::string_view pattern, int count) {
  if (count > 0) text += FillIn(pattern, {std::to_string(count)});
}

// The window's name of an encoding EncodingTally names.
std::string EncodingName(const std::string& name) {
  if (name == "bytes") return std::string(SystemText(ui_text::kEncodingBytes));
  if (name.starts_with("code page ")) {
    return FillIn(SystemText(ui_text::kEncodingCodePage), {name.substr(10)});
  }
  return name;
}

}  // namespace

void DropSummary::LeftOut(LeftOutReason reason, std::string_view detail) {
  left_out_.Add(reason, detail);
}

void DropSummary::Remark(const FileRemark& remark) {
  ++remarks_;
  RemarkCount& kind = kinds_[static_cast<std::size_t>(remark.kind)];
  if (kind.count++ == 0) kind.first = EscapeControlBytes(remark.path);
}

void DropSummary::StaleTemporariesRemoved(const std::string& folder, std::size_t count) {
  swept_.emplace_back(folder, count);
}

std::string DropSummary::Lines() const {
  std::string text;
  if (const int total = left_out_.total(); total > 0) {
    text += FillIn(SystemText(ui_text::kSummaryLeftOut), {std::to_string(total)});
    for (const auto& [extension, count] : left_out_.extensions) {
      text += FillIn(SystemText(ui_text::kSummaryUnlisted),
                     {EscapeControlBytes(extension), std::to_string(count)});
    }
    CountLine(text, SystemText(ui_text::kSummaryNoExtension), left_out_.without_extension);
    CountLine(text, SystemText(ui_text::kSummaryExcluded), left_out_.excluded);
    CountLine(text, SystemText(ui_text::kSummaryNotRegular), left_out_.not_regular);
    CountLine(text, SystemText(ui_text::kSummaryNameRefused), left_out_.name_refused);
    if (left_out_.unlisted()) text += SystemText(ui_text::kSummaryUnlistedHint);
  }
  if (remarks_ > 0) {
    text += FillIn(SystemText(ui_text::kSummaryRemarks), {std::to_string(remarks_)});
    // The lines of RemarkKind's kinds, in its order.
    const std::string_view patterns[] = {
        SystemText(ui_text::kRemarkUtf32),          SystemText(ui_text::kRemarkUnsound),
        SystemText(ui_text::kRemarkAsBytes),        SystemText(ui_text::kRemarkUtf8AsBytes),
        SystemText(ui_text::kRemarkCodePageCopied),
    };
    static_assert(std::extent_v<decltype(patterns)> == std::tuple_size_v<decltype(kinds_)>);
    for (std::size_t k = 0; k < kinds_.size(); ++k) {
      const RemarkCount* kind = &kinds_[k];
      const std::string_view pattern = patterns[k];
      if (kind->count == 0) continue;
      const std::string first = kind->count > 1
                                    ? FillIn(SystemText(ui_text::kRemarkFirstOfMany), {kind->first})
                                    : kind->first;
      text += FillIn(pattern, {std::to_string(kind->count), first});
    }
  }
  if (const auto counts = encodings_.Counts(); counts.size() > 1) {
    text += SystemText(ui_text::kSummaryEncodings);
    for (std::size_t i = 0; i < counts.size(); ++i) {
      if (i > 0) text += SystemText(ui_text::kSummaryEncodingSeparator);
      text += FillIn(SystemText(ui_text::kSummaryEncodingCount),
                     {EncodingName(counts[i].first), std::to_string(counts[i].second)});
    }
    text += "\r\n";
  }
  for (const auto& [folder, count] : swept_) {
    text += FillIn(SystemText(ui_text::kSummaryStaleTemporaries),
                   {EscapeControlBytes(folder), std::to_string(count)});
  }
  return text;
}

}  // namespace zandrel::ui
