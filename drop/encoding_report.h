#pragma once

#include <string>

#include "engine/file_encoding.h"

namespace zandrel {

// "12 files as Shift-JIS, 3 as UTF-8, 1 as UTF-16", most first, when `tally` counts files of
// more than one encoding; "" otherwise.
std::string EncodingReport(const EncodingTally& tally);

}  // namespace zandrel
