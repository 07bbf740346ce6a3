/*
 * Turns the tally into one line of text, worth showing only when the files were read in different
 * encodings.
 */
#include "drop/encoding_report.h"

#include "drop/messages.h"
#include "engine/format_text.h"

namespace zandrel {

std::string EncodingReport(const EncodingTally& tally) {
  const auto counts = tally.Counts();
  if (counts.size() < 2) return {};
  std::string report;
  for (const auto& [name, count] : counts) {
    // An empty report marks the first entry: counts of 12 and 3 use kReadAsFirst, then
    // kReadAsNext.
    if (report.empty()) {
      report = FormatText(count == 1 ? drop_text::kReadAsFirstOne : drop_text::kReadAsFirst,
                          {std::to_string(count), name});
    } else {
      report += FormatText(drop_text::kReadAsNext, {std::to_string(count), name});
    }
  }
  return report;
}

}  // namespace zandrel
