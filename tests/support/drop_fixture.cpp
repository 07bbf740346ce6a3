/*
 * Runs a drop for a test: gaps in the request are filled from the fixture, a new host records the
 * exchanges, and the log and outcome come back together. The host stays in the fixture for the
 * test to inspect until the next drop replaces it.
 */
#include "tests/support/drop_fixture.h"

#include "platform/default_platform.h"

namespace zandrel::testing {

OutcomeCounts CountsOf(const DropOutcome& outcome) {
  return {outcome.end, outcome.converted, outcome.copied, outcome.skipped, outcome.failures};
}

// Has to stay in the namespace of OutcomeCounts, where gtest finds it by argument-dependent lookup
// when a comparison fails.
void PrintTo(const OutcomeCounts& counts, std::ostream* out) {
  const char* end = "";
  switch (counts.end) {
    case DropEnd::kFinished:
      end = "finished";
      break;
    case DropEnd::kCancelled:
      end = "cancelled";
      break;
    case DropEnd::kRefused:
      end = "refused";
      break;
    case DropEnd::kFailed:
      end = "failed";
      break;
  }
  *out << end << ": " << counts.converted << " converted, " << counts.copied << " copied, "
       << counts.skipped << " skipped, " << counts.failures << " failures";
}

DropFixture::DropFixture() : fs(DefaultFileSystem()) { SetDefaultFileTypes(table); }

DropResult DropFixture::Drop(std::vector<std::string> paths, DropRequest request) {
  host = std::make_unique<RecordingHost>(request.from.value_or(from), request.to.value_or(to),
                                         std::move(request.answers));
  host->overwrite_outputs = request.overwrite_outputs;
  // Taken at the time of the drop, so changes a test made to `table` after construction count.
  const FileTypeSnapshot snapshot = TakeSnapshot(table);
  DropFields fields;
  fields.result_log = std::move(request.previous_log);
  FileSystem& file_system = request.fs != nullptr ? *request.fs : *fs;
  DropResult result;
  result.outcome =
      OnDropFiles(DropContext{file_system, *host, snapshot, request.options}, fields, paths);
  result.log = std::move(fields.result_log);
  return result;
}

}  // namespace zandrel::testing
