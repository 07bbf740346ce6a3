#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "drop/batch_progress.h"
#include "drop/drop_options.h"
#include "engine/file_remark.h"
#include "platform/status.h"
#include "platform/user_dialogs.h"

namespace zandrel {

// What a drop tells and asks the user as it runs: its progress, failures, remarks, what it left
// out, and the questions before it writes over what exists.
class DropEvents : public UserDialogs {
 public:
  // The answer every variant question gets, whatever it asks, when the host shows nothing of
  // the question or its site (so a worker may apply it itself); nullopt when the host asks.
  virtual std::optional<PromptChoice> FixedAnswer() const { return std::nullopt; }
  // Progress of a folder batch, told each time it created a folder or a file.
  virtual void Progress(const BatchProgress& progress) { (void)progress; }
  // A file-system call of this drop failed; `failure` says what, where and why. The log's own
  // lines are unchanged by it.
  virtual void ReportFailure(const Status& failure) { (void)failure; }
  // A file's contents were not converted in their own encoding; `remark` says what was done
  // instead (converted as bytes, or copied unchanged). No failure: the drop goes on.
  virtual void Remark(const FileRemark& remark) { (void)remark; }
  // The drop left out `path` (a file, or a folder with all below it) for `reason`; `detail` is
  // the extension or the pattern the reason names.
  virtual void LeftOut(const std::string& path, LeftOutReason reason, std::string_view detail) {
    (void)path, (void)reason, (void)detail;
  }
  // Before the drop wrote into `folder`, it removed `count` temporaries there that writers of
  // this program, killed before they finished, had left.
  virtual void StaleTemporariesRemoved(const std::string& folder, std::size_t count) {
    (void)folder, (void)count;
  }
  // Asked before anything is written into the existing mirror folder `folder`: true goes on
  // (overwriting), false ends the drop as a cancel with nothing written. By default true.
  virtual bool ConfirmMirrorOverwrite(const std::string& folder) {
    (void)folder;
    return true;
  }
  // `count` "$" files that dropped files are written to exist already, `first` the first of
  // them: the files will be replaced.
  virtual void OutputsExist(const std::string& first, int count) { (void)first, (void)count; }
  // Asked once per drop, before the first existing "$" file `first` of `count` is replaced:
  // true goes on (replacing them), false ends the drop as a cancel there. By default the
  // notice of OutputsExist, then true.
  virtual bool ConfirmOutputsOverwrite(const std::string& first, int count) {
    OutputsExist(first, count);
    return true;
  }
};

}  // namespace zandrel
