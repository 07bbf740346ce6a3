#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drop/drop_options.h"

namespace zandrel {

// Counts what a drop left out, by reason and, for unlisted types, by extension.
class LeftOutTally {
 public:
  void Add(LeftOutReason reason, std::string_view detail);
  int total() const { return total_; }
  // "12 files left out: 3 .vcxproj, 4 without extension, 2 excluded", with the hint
  // "; --unlisted text converts unlisted text files" when unlisted types were skipped; empty when
  // nothing was left out.
  std::string Summary() const;

 private:
  std::vector<std::pair<std::string, int>> extensions_;  // in the order first met
  int without_extension_ = 0;
  int excluded_ = 0;
  int not_regular_ = 0;
  int name_refused_ = 0;
  int total_ = 0;
};

// The reason of a left-out path as `would skip` lines give it: "unlisted type .vcxproj".
std::string DescribeLeftOut(LeftOutReason reason, std::string_view detail);

}  // namespace zandrel
