#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drop/drop_options.h"
#include "drop/left_out_counts.h"
#include "engine/file_encoding.h"
#include "engine/file_remark.h"

namespace zandrel::ui {

// What a drop left out, and the files it did not convert in their own encoding, counted by kind
// for the log's summary after the drop.
class DropSummary {
 public:
  void LeftOut(LeftOutReason reason, std::string_view detail);
  void Remark(const FileRemark& remark);
  // What the converted files were read as: a line when they were read in more than one encoding.
  void Encodings(const EncodingTally& tally) { encodings_ = tally; }
  void StaleTemporariesRemoved(const std::string& folder, std::size_t count);
  bool empty() const {
    return left_out_.total() == 0 && remarks_ == 0 && encodings_.Counts().size() < 2 &&
           swept_.empty();
  }
  // The log's lines, CR LF ended: a heading with the count, then one line per kind (each
  // unlisted extension its own), the hint of the option that converts unlisted text when such
  // files were left out, then the remarks by kind, the encodings read, then one line per folder
  // whose stale temporaries were removed; "" when there is nothing to say. Names and extensions
  // are shown with their control bytes escaped.
  std::string Lines() const;

 private:
  // A kind of remark: how many, and the first file it was made for.
  struct RemarkCount {
    int count = 0;
    std::string first;
  };
  LeftOutCounts left_out_;
  // By RemarkKind, in its order.
  std::array<RemarkCount, 5> kinds_;
  int remarks_ = 0;
  EncodingTally encodings_;
  std::vector<std::pair<std::string, std::size_t>> swept_;  // folder, temporaries removed
};

}  // namespace zandrel::ui
