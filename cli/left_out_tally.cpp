/*
 * Counts the paths a drop leaves out and puts the result into words. Add and AddExcluded feed two
 * separate stores, exclusions by kind and all other reasons in counts_, which total and Summary
 * bring together again. DescribeLeftOut uses neither store and words the reason of a single path.
 */
#include "cli/left_out_tally.h"

#include "cli/messages.h"
#include "engine/format_text.h"

namespace zandrel {
namespace {

void Append(std::string& text, int count, std::string_view what) {
  if (count == 0) return;
  // The English head ends in a space, so the first part follows it directly and later parts get a
  // comma: "3 files left out: 2 .obj, 1 without extension". back() needs a text that is not empty.
  if (text.back() != ' ') text += ", ";
  text += std::to_string(count);
  text += ' ';
  text += what;
}

}  // namespace

void LeftOutTally::Add(LeftOutReason reason, std::string_view detail) {
  if (reason == LeftOutReason::kExcluded) {
    // The reason does not carry the kind, so a caller that knows it must use AddExcluded, or a
    // .gitignore match is reported under --exclude.
    AddExcluded(ExcludeKind::kPattern);
  } else {
    counts_.Add(reason, detail);
  }
}

// The kind is the index itself, so its value must stay within 0 to 4, the slots of excluded_.
void LeftOutTally::AddExcluded(ExcludeKind kind) { ++excluded_[static_cast<int>(kind)]; }

int LeftOutTally::total() const {
  int total = counts_.total();
  for (const int count : excluded_) total += count;
  return total;
}

std::string LeftOutTally::Summary() const {
  const int all = total();
  if (all == 0) return {};
  std::string text =
      FormatText(all == 1 ? cli_text::kLeftOutOne : cli_text::kLeftOutMany, {std::to_string(all)});
  for (const auto& [extension, count] : counts_.extensions) Append(text, count, extension);
  Append(text, counts_.without_extension, cli_text::kWithoutExtension);
  Append(text, excluded_[static_cast<int>(ExcludeKind::kPattern)], cli_text::kByExclude);
  Append(text, excluded_[static_cast<int>(ExcludeKind::kPatternFile)], cli_text::kByExcludeFrom);
  Append(text, excluded_[static_cast<int>(ExcludeKind::kBuildOutput)], cli_text::kAsBuildOutput);
  Append(text, excluded_[static_cast<int>(ExcludeKind::kVersionControl)],
         cli_text::kAsVersionControl);
  Append(text, excluded_[static_cast<int>(ExcludeKind::kGitignore)], cli_text::kByGitignore);
  Append(text, counts_.not_regular,
         counts_.not_regular == 1 ? cli_text::kNotRegularOne : cli_text::kNotRegularMany);
  Append(text, counts_.name_refused,
         counts_.name_refused == 1 ? cli_text::kNameRefusedOne : cli_text::kNameRefusedMany);
  if (counts_.unlisted()) text += cli_text::kUnlistedHint;
  return text;
}

std::string DescribeLeftOut(LeftOutReason reason, std::string_view detail) {
  switch (reason) {
    case LeftOutReason::kUnlisted:
      return detail.empty() ? std::string(cli_text::kUnlistedNoExtension)
                            : FormatText(cli_text::kUnlistedType, {detail});
    case LeftOutReason::kExcluded:
      return FormatText(cli_text::kExcludedBy, {detail});
    case LeftOutReason::kNotRegular:
      return std::string(cli_text::kNotRegular);
    case LeftOutReason::kNameRefused:
      return std::string(cli_text::kNameRefusedOne);
  }
  return {};
}

}  // namespace zandrel
