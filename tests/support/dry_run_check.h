#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace zandrel::testing {

// Runs zandrel-cli with `args` and --dry-run, then for real, in `dir`, and checks that the dry
// run changed nothing and that its plan, log, notices and status are what the real run did.
void CompareWithRealRun(const TempDir& dir, const std::vector<std::string>& args);

}  // namespace zandrel::testing
