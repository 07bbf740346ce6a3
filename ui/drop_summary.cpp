#include "ui/drop_summary.h"

#include "ui/fill_in.h"
#include "ui/messages.h"

namespace zandrel::ui {
namespace {

void CountLine(std::string& text, std::string_view pattern, int count) {
  if (count > 0) text += FillIn(pattern, {std::to_string(count)});
}

}  // namespace

void DropSummary::LeftOut(LeftOutReason reason, std::string_view detail) {
  ++left_out_;
  switch (reason) {
    case LeftOutReason::kUnlisted:
      if (detail.empty()) {
        ++without_extension_;
        return;
      }
      for (auto& [extension, count] : extensions_) {
        if (extension == detail) {
          ++count;
          return;
        }
      }
      extensions_.emplace_back(std::string(detail), 1);
      return;
    case LeftOutReason::kExcluded:
      ++excluded_;
      return;
    case LeftOutReason::kNotRegular:
      ++not_regular_;
      return;
    case LeftOutReason::kNameRefused:
      ++name_refused_;
      return;
  }
}

void DropSummary::Remark(const Status& remark) {
  ++remarks_;
  // The core says in its reason what it did instead of converting in the file's encoding.
  const std::string& reason = remark.reason();
  RemarkCount& kind = reason.find("UTF-32") != std::string::npos               ? utf32_
                      : reason.find("converted as bytes") != std::string::npos ? as_bytes_
                      : reason.find("copied unchanged") != std::string::npos   ? unsound_
                                                                               : other_;
  if (kind.count++ == 0) kind.first = remark.path();
}

std::string DropSummary::Lines() const {
  std::string text;
  if (left_out_ > 0) {
    text += FillIn(ui_text::kSummaryLeftOut, {std::to_string(left_out_)});
    for (const auto& [extension, count] : extensions_) {
      text += FillIn(ui_text::kSummaryUnlisted, {extension, std::to_string(count)});
    }
    CountLine(text, ui_text::kSummaryNoExtension, without_extension_);
    CountLine(text, ui_text::kSummaryExcluded, excluded_);
    CountLine(text, ui_text::kSummaryNotRegular, not_regular_);
    CountLine(text, ui_text::kSummaryNameRefused, name_refused_);
    if (!extensions_.empty() || without_extension_ > 0) text += ui_text::kSummaryUnlistedHint;
  }
  if (remarks_ > 0) {
    text += FillIn(ui_text::kSummaryRemarks, {std::to_string(remarks_)});
    const std::pair<const RemarkCount*, std::string_view> kinds[] = {
        {&utf32_, ui_text::kRemarkUtf32},
        {&unsound_, ui_text::kRemarkUnsound},
        {&as_bytes_, ui_text::kRemarkAsBytes},
        {&other_, ui_text::kRemarkOther},
    };
    for (const auto& [kind, pattern] : kinds) {
      if (kind->count == 0) continue;
      const std::string first =
          kind->count > 1 ? FillIn(ui_text::kRemarkFirstOfMany, {kind->first}) : kind->first;
      text += FillIn(pattern, {std::to_string(kind->count), first});
    }
  }
  return text;
}

}  // namespace zandrel::ui
