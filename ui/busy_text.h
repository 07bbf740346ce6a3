#pragma once

#include <string>

#include "drop/batch_progress.h"

namespace zandrel::ui {

// The busy indicator's text (UTF-8) for `progress`: the files done of those listed, with the
// percentage, the total said to grow until every folder is listed; the count created alone
// while no file is listed (a drop of files).
std::string BusyText(const BatchProgress& progress);

// The busy indicator's text while the removal of a stopped batch's creations runs: `done` of
// `total`, with the percentage.
std::string RemovalBusyText(int done, int total);

}  // namespace zandrel::ui
