#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "drop/drop_files.h"
#include "drop/drop_host.h"
#include "platform/file_system.h"
#include "settings/file_types.h"
#include "ui/dd_edit.h"
#include "ui/drop_summary.h"
#include "ui/shell/dialog.h"

namespace zandrel::ui {

class CZandrelApp;

// The main window: the two names, the log pane and the drops. Each drop runs off the
// user-interface thread; its exchanges, notices and questions run on that thread, in order.
class CZandrelDlg final : public shell::CDialog, public DropHost {
 public:
  // Copies `from` and `to` of `app`; the log pane shows the release notes.
  explicit CZandrelDlg(CZandrelApp& app);
  // Hands `from` and `to` back to the application object.
  ~CZandrelDlg() override;

  void DoDataExchange(shell::CDataExchange& dx) override;
  bool OnInitDialog() override;
  const shell::MessageMap* GetMessageMap() const override;
  // Ids 16 to 31 open the about box; the others get the system's processing.
  void OnSysCommand(int id);
  // Starts the drop's conversion; a drop that comes while one runs is refused.
  void OnDropFiles(shell::DropList& drop);
  void OnAbout();
  // The options menu: each item toggles its choice; the two for unlisted files exclude each
  // other. 除外パターン… opens the patterns' dialog.
  void OnUnlistedText();
  void OnUnlistedCopy();
  void OnExcludeVcs();
  void OnExcludeBuild();
  void OnExcludePatterns();
  // Escape, the close box or the stop button while a drop runs: asks, then stops the drop at
  // its next file as a cancel does.
  void OnInterrupt() override;
  // Closes as the close box does; while a drop runs, stops it as a cancel does (no question) and
  // closes once it has ended, opening no window about it.
  void OnTerminationRequest() override;

  // DropHost, called by the running drop from its own thread.
  void ReadFields(DropFields& fields) override;
  void ShowFields(const DropFields& fields) override;
  void Progress(int count) override;
  void ReportFailure(const Status& failure) override;
  void Remark(const Status& remark) override;
  void LeftOut(const std::string& path, LeftOutReason reason, std::string_view detail) override;
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override;
  void Notice(std::string_view text) override;
  // Asks with 上書き and ｷｬﾝｾﾙ; true only for 上書き.
  bool ConfirmMirrorOverwrite(const std::string& folder) override;

  // Called on the user-interface thread each time a drop has ended, the window taking input again.
  std::function<void(const DropOutcome&)> drop_ended;

  bool drop_running() const { return running_; }
  int drops_started() const { return drops_started_; }
  int drops_refused() const { return drops_refused_; }
  // The outcome of the last drop that ended.
  const std::optional<DropOutcome>& last_outcome() const { return last_outcome_; }
  const std::string& result_log() const { return result_log_; }
  const std::string& from() const { return from_; }
  const std::string& to() const { return to_; }

 private:
  // Shows the latest fields a drop gave; on the user-interface thread.
  void ShowPending();
  // On the drop's thread: shows what is pending before a modal window opens.
  void FlushPending();
  void UpdateBusy(int count);
  void DropEnded(DropOutcome outcome);
  // Shows the options' check marks as the application object holds them.
  void ShowOptionChecks();
  // After a stopped folder batch: lists what it created and removes it when asked; the log says
  // what became of it.
  void ShowStoppedBatch(const DropOutcome& outcome);
  // The notice listing what failed in the drop; "" when nothing failed.
  std::string FailuresNotice();

  CZandrelApp& app_;
  CDDEdit log_pane_;
  std::string result_log_;
  std::string from_;
  std::string to_;
  int icon_ = 0;
  FileTypeSnapshot snapshot_{};
  std::unique_ptr<FileSystem> fs_;

  bool running_ = false;
  bool asking_ = false;             // the question whether to stop is open
  bool close_when_ended_ = false;   // the system asked the program to end during the drop
  std::atomic<bool> stop_ = false;  // read by the running drop
  int drops_started_ = 0;
  int drops_refused_ = 0;
  std::optional<DropOutcome> last_outcome_;
  std::chrono::steady_clock::time_point started_{};

  std::mutex pending_mutex_;
  DropFields pending_;          // the fields the drop showed last
  bool pending_dirty_ = false;  // pending_ is not in the window yet
  bool show_posted_ = false;
  std::atomic<int> shows_ = 0;  // ShowFields calls of this drop
  DropOptions drop_options_;    // the options of the running drop
  std::mutex summary_mutex_;
  DropSummary summary_;  // what this drop left out or did not convert in its encoding
  std::mutex failures_mutex_;
  std::vector<std::string> failures_;  // what failed in this drop, one line each
  int more_failures_ = 0;              // failures beyond those listed
  std::atomic<int> busy_count_ = -1;
  std::atomic<bool> busy_posted_ = false;
  std::atomic<std::chrono::steady_clock::duration> next_busy_{};  // when the count may show next
};

}  // namespace zandrel::ui
