#include "ui/drop_summary.h"

#include "engine/format_text.h"
#include "platform/escaped_text.h"
#include "platform/system_text.h"
#include "ui/messages.h"

namespace zandrel::ui {
namespace {

void CountLine(std::string& text, std::string_view pattern, int count) {
  if (count > 0) text += FormatText(pattern, {std::to_string(count)});
}

// The window's name of an encoding EncodingTally names.
std::string EncodingName(const std::string& name) {
  if (name == "bytes") return std::string(ui_text::kEncodingBytes.view());
  if (name.starts_with("code page ")) {
    return FormatText(ui_text::kEncodingCodePage.view(), {name.substr(10)});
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
    text += FormatText(ui_text::kSummaryLeftOut.view(), {std::to_string(total)});
    for (const auto& [extension, count] : left_out_.extensions) {
      text += FormatText(ui_text::kSummaryUnlisted.view(),
                         {EscapeControlBytes(extension), std::to_string(count)});
    }
    CountLine(text, ui_text::kSummaryNoExtension.view(), left_out_.without_extension);
    CountLine(text, ui_text::kSummaryExcluded.view(), left_out_.excluded);
    CountLine(text, ui_text::kSummaryNotRegular.view(), left_out_.not_regular);
    CountLine(text, ui_text::kSummaryNameRefused.view(), left_out_.name_refused);
    if (left_out_.unlisted()) text += ui_text::kSummaryUnlistedHint.view();
  }
  if (remarks_ > 0) {
    text += FormatText(ui_text::kSummaryRemarks.view(), {std::to_string(remarks_)});
    // The lines of RemarkKind's kinds, in its order.
    const std::string_view patterns[] = {
        ui_text::kRemarkUtf32.view(),          ui_text::kRemarkUnsound.view(),
        ui_text::kRemarkAsBytes.view(),        ui_text::kRemarkUtf8AsBytes.view(),
        ui_text::kRemarkCodePageCopied.view(),
    };
    static_assert(std::extent_v<decltype(patterns)> == std::tuple_size_v<decltype(kinds_)>);
    for (std::size_t k = 0; k < kinds_.size(); ++k) {
      const RemarkCount* kind = &kinds_[k];
      const std::string_view pattern = patterns[k];
      if (kind->count == 0) continue;
      const std::string first = kind->count > 1
                                    ? FormatText(ui_text::kRemarkFirstOfMany.view(), {kind->first})
                                    : kind->first;
      text += FormatText(pattern, {std::to_string(kind->count), first});
    }
  }
  if (const auto counts = encodings_.Counts(); counts.size() > 1) {
    text += ui_text::kSummaryEncodings.view();
    for (std::size_t i = 0; i < counts.size(); ++i) {
      if (i > 0) text += ui_text::kSummaryEncodingSeparator.view();
      text += FormatText(ui_text::kSummaryEncodingCount.view(),
                         {EncodingName(counts[i].first), std::to_string(counts[i].second)});
    }
    text += "\r\n";
  }
  for (const auto& [folder, count] : swept_) {
    text += FormatText(ui_text::kSummaryStaleTemporaries.view(),
                       {EscapeControlBytes(folder), std::to_string(count)});
  }
  return text;
}

}  // namespace zandrel::ui
