/*
 * Keeps the counts behind the closing summary of a drop and words the reasons. Exclusions are
 * counted by kind in excluded_, all other reasons in counts_, so total and Summary must draw on
 * both.
 */
#include "cli/left_out_tally.h"

namespace zandrel {
namespace {

void Append(std::string& text, int count, std::string_view what) {
  if (count == 0) return;
  // Needs a text that is not empty. The opening ends in a space, so the first part gets no comma
  // and later ones do: "left out: 3 .vcxproj, 4 without extension".
  if (text.back() != ' ') text += ", ";
  text += std::to_string(count);
  text += ' ';
  text += what;
}

}  // namespace

void LeftOutTally::Add(LeftOutReason reason, std::string_view detail) {
  if (reason == LeftOutReason::kExcluded) {
    AddExcluded(ExcludeKind::kPattern);
  } else {
    counts_.Add(reason, detail);
  }
}

// The kind is used directly as an index, so its value must stay below the array's size of five.
void LeftOutTally::AddExcluded(ExcludeKind kind) { ++excluded_[static_cast<int>(kind)]; }

int LeftOutTally::total() const {
  int total = counts_.total();
  for (const int count : excluded_) total += count;
  return total;
}

std::string LeftOutTally::Summary() const {
  const int all = total();
  // Leaving here when nothing was counted also keeps a heading without parts from being returned.
  if (all == 0) return {};
  std::string text = std::to_string(all) + (all == 1 ? " file left out: " : " files left out: ");
  for (const auto& [extension, count] : counts_.extensions) Append(text, count, extension);
  Append(text, counts_.without_extension, "without extension");
  Append(text, excluded_[static_cast<int>(ExcludeKind::kPattern)], "excluded by --exclude");
  Append(text, excluded_[static_cast<int>(ExcludeKind::kPatternFile)],
         "excluded by --exclude-from");
  Append(text, excluded_[static_cast<int>(ExcludeKind::kBuildOutput)], "excluded as build output");
  Append(text, excluded_[static_cast<int>(ExcludeKind::kVersionControl)],
         "excluded as version control");
  Append(text, excluded_[static_cast<int>(ExcludeKind::kGitignore)], "ignored by .gitignore");
  Append(text, counts_.not_regular,
         counts_.not_regular == 1 ? "link or special file" : "links or special files");
  Append(text, counts_.name_refused,
         counts_.name_refused == 1 ? "name not converted" : "names not converted");
  if (counts_.unlisted()) text += "; --unlisted text converts unlisted text files";
  return text;
}

std::string DescribeLeftOut(LeftOutReason reason, std::string_view detail) {
  switch (reason) {
    case LeftOutReason::kUnlisted:
      // An unlisted file without an extension comes with an empty `detail`, which would otherwise
      // leave the phrase unfinished.
      return detail.empty() ? "unlisted type, no extension"
                            : "unlisted type " + std::string(detail);
    case LeftOutReason::kExcluded:
      return "excluded by " + std::string(detail);
    case LeftOutReason::kNotRegular:
      return "not a regular file";
    case LeftOutReason::kNameRefused:
      return "name not converted";
  }
  // Reached only by a value that is none of the cases above.
  return {};
}

}  // namespace zandrel
