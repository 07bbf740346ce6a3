#include "cli/left_out_tally.h"

namespace zandrel {
namespace {

void Append(std::string& text, int count, std::string_view what) {
  if (count == 0) return;
  if (text.back() != ' ') text += ", ";
  text += std::to_string(count);
  text += ' ';
  text += what;
}

}  // namespace

void LeftOutTally::Add(LeftOutReason reason, std::string_view detail) {
  ++total_;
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
      --total_;
      AddExcluded(ExcludeKind::kPattern);
      return;
    case LeftOutReason::kNotRegular:
      ++not_regular_;
      return;
    case LeftOutReason::kNameRefused:
      ++name_refused_;
      return;
  }
}

void LeftOutTally::AddExcluded(ExcludeKind kind) {
  ++total_;
  ++excluded_[static_cast<int>(kind)];
}

std::string LeftOutTally::Summary() const {
  if (total_ == 0) return {};
  std::string text =
      std::to_string(total_) + (total_ == 1 ? " file left out: " : " files left out: ");
  for (const auto& [extension, count] : extensions_) Append(text, count, extension);
  Append(text, without_extension_, "without extension");
  Append(text, excluded_[static_cast<int>(ExcludeKind::kPattern)], "excluded by --exclude");
  Append(text, excluded_[static_cast<int>(ExcludeKind::kPatternFile)],
         "excluded by --exclude-from");
  Append(text, excluded_[static_cast<int>(ExcludeKind::kBuildOutput)], "excluded as build output");
  Append(text, excluded_[static_cast<int>(ExcludeKind::kVersionControl)],
         "excluded as version control");
  Append(text, excluded_[static_cast<int>(ExcludeKind::kGitignore)], "ignored by .gitignore");
  Append(text, not_regular_, not_regular_ == 1 ? "link or special file" : "links or special files");
  Append(text, name_refused_, name_refused_ == 1 ? "name not converted" : "names not converted");
  if (!extensions_.empty() || without_extension_ > 0) {
    text += "; --unlisted text converts unlisted text files";
  }
  return text;
}

std::string DescribeLeftOut(LeftOutReason reason, std::string_view detail) {
  switch (reason) {
    case LeftOutReason::kUnlisted:
      return detail.empty() ? "unlisted type, no extension"
                            : "unlisted type " + std::string(detail);
    case LeftOutReason::kExcluded:
      return "excluded by " + std::string(detail);
    case LeftOutReason::kNotRegular:
      return "not a regular file";
    case LeftOutReason::kNameRefused:
      return "name not converted";
  }
  return {};
}

}  // namespace zandrel
