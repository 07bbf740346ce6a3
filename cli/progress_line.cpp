/*
 * Turns a batch's counts into the text of a progress line, each count passed as a string to a
 * cli_text pattern.
 */
#include "cli/progress_line.h"

#include "cli/messages.h"
#include "engine/format_text.h"

namespace zandrel {

std::string ProgressLine(const BatchProgress& progress) {
  const std::string created = std::to_string(progress.created);
  if (progress.files_listed == 0) return FormatText(cli_text::kProgressCreated, {created});
  const std::string done = std::to_string(progress.files_done);
  const std::string listed = std::to_string(progress.files_listed);
  // Rounded down, so 199 of 200 gives 99. The figure can fall between lines while folders are
  // still being listed: 5 of 10 is 50, then 5 of 20 is 25.
  const std::string percent = std::to_string(PercentOf(progress.files_done, progress.files_listed));
  return FormatText(
      progress.listing_complete ? cli_text::kProgressFiles : cli_text::kProgressFilesSoFar,
      {done, listed, percent, created});
}

std::string RemovalLine(int done, int total) {
  return FormatText(cli_text::kProgressRemoving, {std::to_string(done), std::to_string(total),
                                                  std::to_string(PercentOf(done, total))});
}

}  // namespace zandrel
