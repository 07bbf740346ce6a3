#pragma once

#include <algorithm>

namespace zandrel {

// How far a folder batch has come. The walk lists each folder whole before it goes on, so the
// files it has listed are a running total that grows until every folder is listed.
struct BatchProgress {
  int created = 0;                // folders and files created so far
  int files_done = 0;             // files the walk has taken, in walk order
  int files_listed = 0;           // files of the folders listed so far
  bool listing_complete = false;  // every folder is listed: `files_listed` is the total
};

// The percentage of `done` in `total`, rounded down: 0 when the total is 0, at most 100.
constexpr int PercentOf(int done, int total) {
  if (total <= 0) return 0;
  const long long percent = 100LL * std::max(done, 0) / total;
  return static_cast<int>(std::min<long long>(percent, 100));
}

}  // namespace zandrel
