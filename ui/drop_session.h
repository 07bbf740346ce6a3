#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drop/drop_files.h"
#include "drop/drop_host.h"
#include "platform/file_system.h"
#include "settings/file_types.h"
#include "ui/busy_pace.h"
#include "ui/drop_summary.h"
#include "ui/shell/backend.h"

namespace zandrel::ui {

// How a drop ended, as the window is told it.
struct DropReport {
  DropOutcome outcome;
  std::string summary;   // the log's lines on what was left out or not converted; "" for none
  std::string failures;  // the notice listing what failed, at most a few lines; "" for none
};

// What a drop session asks of the window it runs for. Every call comes on the user-interface
// thread, in the order the drop made them. The log, the notice, the questions, the folder, the
// first existing "$" file and the report's texts come with the control bytes of their names
// escaped (EscapeControlBytes, ShownDropText), their own line ends kept.
class DropWindow {
 public:
  virtual ~DropWindow() = default;
  // Reads `from` and `to` as the window's fields hold them.
  virtual void ReadNames(std::string& from, std::string& to) = 0;
  // The drop passed its checks and begins its log: what the pane showed before goes. A drop
  // refused before it began never calls it.
  virtual void BeginLog() = 0;
  // The drop's log grew by `text`: one or more whole lines, CR LF ended.
  virtual void ShowLog(std::string_view text) = 0;
  // The busy indicator: what the drop has handled so far (of a drop of files, only `created`,
  // the files logged).
  virtual void ShowBusy(const BatchProgress& progress) = 0;
  // Shows `text` with OK; returns once it is dismissed.
  virtual void ShowNotice(std::string_view text) = 0;
  // Puts the variant question; returns the dialog's result (a PromptChoice's value, or another
  // value when the question did not open).
  virtual int AskVariant(std::string_view question) = 0;
  // Asks whether to write into the existing mirror folder `folder`; true goes on.
  virtual bool AskMirrorOverwrite(const std::string& folder) = 0;
  // Asks whether to replace the `count` "$" files that exist, `first` the first; true goes on.
  virtual bool AskOutputsOverwrite(const std::string& first, int count) = 0;
  // The drop has ended; nothing more comes of it.
  virtual void DropEnded(const DropReport& report) = 0;
};

// One drop at a time, run on a worker of `backend`, as the host of the drop: the log's lines
// are gathered and shown together, failures, remarks and what was left out are gathered for
// the end, and every call reaches `window` on the user-interface thread in order.
class DropSession final : private DropHost {
 public:
  DropSession(shell::Backend& backend, DropWindow& window, BusyPace pace = {});
  DropSession(const DropSession&) = delete;
  DropSession& operator=(const DropSession&) = delete;

  // On the user-interface thread: starts the drop of `paths` over `fs` with `file_types` and
  // `options` (each must outlive the drop); false, doing nothing, while a drop runs.
  bool Start(FileSystem& fs, const FileTypeSnapshot& file_types, DropOptions options,
             std::vector<std::string> paths);
  // Stops the running drop at its next file, as a cancel does (a hold is let go).
  void Stop() {
    stop_ = true;
    gate_.Release();
  }
  // Holds the running drop at its next safe point (no new file begun) until Release or Stop.
  void Hold() { gate_.Hold(); }
  void Release() { gate_.Release(); }
  // Returns once the held drop waits (test support: the drop must come to its gate).
  void WaitUntilHeld() { gate_.WaitUntilWaiting(); }
  // On the user-interface thread: from Start until just before DropEnded.
  bool running() const { return running_; }

 private:
  void ReadFields(DropFields& fields) override;
  void AppendLog(std::string_view text) override;
  void Progress(const BatchProgress& progress) override;
  void ReportFailure(const Status& failure) override;
  void Remark(const FileRemark& remark) override;
  void LeftOut(const std::string& path, LeftOutReason reason, std::string_view detail) override;
  void StaleTemporariesRemoved(const std::string& folder, std::size_t count) override;
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override;
  // The window shows where each variant was met, as the command line does.
  bool WantsVariantSites() const override { return true; }
  void ShowVariantSite(const VariantSite& site) override;
  void Notice(std::string_view text) override;
  bool ConfirmMirrorOverwrite(const std::string& folder) override;
  bool ConfirmOutputsOverwrite(const std::string& first, int count) override;

  // On the drop's thread: the new progress; posts it to the window when the pace allows.
  void CountBusy(const BatchProgress& progress);
  // On the user-interface thread: shows the lines gathered since the last time, if any.
  void ShowGatheredLog();
  void Ended(const DropOutcome& outcome);

  shell::Backend& backend_;
  DropWindow& window_;
  const BusyPace pace_;
  DropOptions options_;  // of the running drop
  std::string to_;       // the drop's `to`, for the question's replacement (drop thread)
  // The site of the coming question, its texts kept (drop thread).
  std::optional<VariantSite> site_;
  std::string site_file_, site_line_, site_variant_;
  bool running_ = false;            // user-interface thread only
  std::atomic<bool> stop_ = false;  // read by the running drop
  DropGate gate_;                   // held while the user is asked whether to stop

  // What the drop's thread hands over, guarded by mutex_.
  std::mutex mutex_;
  std::string log_;          // lines not shown yet
  bool log_posted_ = false;  // a call to show them is on its way
  bool log_begun_ = false;   // the window was told the log begins
  int lines_ = 0;            // pieces of the log the drop appended, its heading first
  BatchProgress busy_;
  bool busy_posted_ = false;
  std::chrono::steady_clock::time_point started_{};
  std::chrono::steady_clock::time_point next_busy_{};
  DropSummary summary_;
  std::vector<std::string> failures_;  // the first few failures, one line each
  int more_failures_ = 0;              // and how many more
};

}  // namespace zandrel::ui
