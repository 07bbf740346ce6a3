#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drop/drop_options.h"
#include "drop/left_out_counts.h"

namespace zandrel {

// Counts what a drop left out, by reason and, for unlisted types, by extension.
class LeftOutTally {
 public:
  // Counts one left out for `reason`; an exclusion counts as one of a pattern given one by one.
  void Add(LeftOutReason reason, std::string_view detail);
  // Counts one left out by an exclude pattern of `kind`.
  void AddExcluded(ExcludeKind kind);
  int total() const;
  // "12 files left out: 3 .vcxproj, 4 without extension, 2 excluded by --exclude, 1 excluded
  // as build output, 1 excluded as version control, 1 ignored by .gitignore", with the hint
  // "; --unlisted text converts unlisted text files" when unlisted types were skipped; empty when
  // nothing was left out.
  std::string Summary() const;

 private:
  LeftOutCounts counts_;  // all but the exclusions, which are counted by kind
  int excluded_[5] = {};  // by ExcludeKind
};

// The reason of a left-out path as `would skip` lines give it: "unlisted type .vcxproj".
std::string DescribeLeftOut(LeftOutReason reason, std::string_view detail);

}  // namespace zandrel
