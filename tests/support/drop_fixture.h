#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "drop/drop_files.h"
#include "platform/file_system.h"
#include "settings/file_types.h"
#include "tests/support/recording_host.h"
#include "tests/support/temp_dir.h"

namespace zandrel::testing {

// What one test drop gives the host and the file system.
struct DropRequest {
  std::deque<int> answers = {};                    // the scripted answers to the variant question
  std::optional<std::string> from = std::nullopt;  // the fixture's `from` when not given
  std::optional<std::string> to = std::nullopt;    // the fixture's `to` when not given
  FileSystem* fs = nullptr;                        // the fixture's file system when null
  std::string previous_log = {};                   // the ResultLog before the drop
  const DropOptions* options = nullptr;            // null: the table's rules
  bool overwrite_outputs = true;  // the answer to the question about existing "$" files
};

// How a test drop ended: the ResultLog after it and the drop's outcome.
struct DropResult {
  std::string log;
  DropOutcome outcome;
};

// How a drop ended and what it counted, for comparisons.
struct OutcomeCounts {
  DropEnd end = DropEnd::kFinished;
  int converted = 0;
  int copied = 0;
  int skipped = 0;
  int failures = 0;
  friend bool operator==(const OutcomeCounts&, const OutcomeCounts&) = default;
};

// The end and the counts of `outcome`.
OutcomeCounts CountsOf(const DropOutcome& outcome);
// "finished: 3 converted, 1 copied, 2 skipped, 1 failures".
void PrintTo(const OutcomeCounts& counts, std::ostream* out);

// A drop on a fresh temporary folder with the default file-type table and a recording host.
class DropFixture : public ::testing::Test {
 protected:
  DropFixture();

  // Drops `paths` in their order through a fresh `host` made from `request`; returns the log and
  // the outcome.
  DropResult Drop(std::vector<std::string> paths, DropRequest request = {});

  TempDir dir;
  std::unique_ptr<FileSystem> fs;        // the system's own
  FileTypeTable table;                   // the defaults unless a test changes them
  std::string from = "Foo", to = "Bar";  // the names a request does not give
  std::unique_ptr<RecordingHost> host;   // the host of the last drop
};

}  // namespace zandrel::testing
