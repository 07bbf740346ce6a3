/*
 * Tallies left-out paths so that each raises exactly one counter, which lets total() add them up
 * without counting a path twice.
 */
#include "drop/left_out_counts.h"

namespace zandrel {

void LeftOutCounts::Add(LeftOutReason reason, std::string_view detail) {
  switch (reason) {
    case LeftOutReason::kUnlisted:
      if (detail.empty()) {
        ++without_extension;
        return;
      }
      // Compared exactly and appended when new, which keeps first-met order: ".log", ".bin",
      // ".log" end as (".log", 2), (".bin", 1).
      for (auto& [extension, count] : extensions) {
        if (extension == detail) {
          ++count;
          return;
        }
      }
      extensions.emplace_back(std::string(detail), 1);
      return;
    case LeftOutReason::kExcluded:
      ++excluded;
      return;
    case LeftOutReason::kNotRegular:
      ++not_regular;
      return;
    case LeftOutReason::kNameRefused:
      ++name_refused;
      return;
  }
}

int LeftOutCounts::total() const {
  int sum = without_extension + excluded + not_regular + name_refused;
  for (const auto& entry : extensions) sum += entry.second;
  return sum;
}

}  // namespace zandrel
