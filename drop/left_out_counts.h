#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drop/drop_options.h"

namespace zandrel {

// What a drop left out, counted by reason and, for unlisted types, by extension; each front end
// says it in its own words.
struct LeftOutCounts {
  std::vector<std::pair<std::string, int>> extensions;  // with the dot, in the order first met
  int without_extension = 0;
  int excluded = 0;
  int not_regular = 0;
  int name_refused = 0;

  // Counts one path left out for `reason`; `detail` is the extension of an unlisted type.
  void Add(LeftOutReason reason, std::string_view detail);
  int total() const;
  // Whether files of unlisted types were left out (the option that converts them may help).
  bool unlisted() const { return !extensions.empty() || without_extension > 0; }
};

}  // namespace zandrel
