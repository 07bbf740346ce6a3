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
  // Counts one left out for `reason`; an exclusion counts as one of a pattern given one by one.
  void Add(LeftOutReason reason, std::string_view detail);
  // Counts one left out by an exclude pattern of `kind`.
  void AddExcluded(ExcludeKind kind);
  int total() const { return total_; }
  // "12 files left out: 3 .vcxproj, 4 without extension, 2 excluded by --exclude, 1 excluded
  // as build output, 1 excluded as version control, 1 ignored by .gitignore", with the hint
  // "; --unlisted text converts unlisted text files" when unlisted types were skipped; empty when
  // nothing was left out.
  std::string Summary() const;

 private:
  std::vector<std::pair<std::string, int>> extensions_;  // in the order first met
  int without_extension_ = 0;
  int excluded_[5] = {};  // by ExcludeKind
  int not_regular_ = 0;
  int name_refused_ = 0;
  int total_ = 0;
};

// The reason of a left-out path as `would skip` lines give it: "unlisted type .vcxproj".
std::string DescribeLeftOut(LeftOutReason reason, std::string_view detail);

}  // namespace zandrel
