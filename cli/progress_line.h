#pragma once

#include <string>

#include "drop/batch_progress.h"

namespace zandrel {

// The terminal's progress line for `progress` (without the program's prefix): the files done of
// those listed, with a percentage, and what was created; the total marked as still growing
// until every folder is listed. Only the count created while no file is listed.
std::string ProgressLine(const BatchProgress& progress);

// The terminal's progress line while `done` of the `total` entries a stopped batch created are
// taken for removal, with a percentage.
std::string RemovalLine(int done, int total);

}  // namespace zandrel
