#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "drop/drop_files.h"
#include "platform/file_system.h"
#include "settings/file_types.h"
#include "ui/dd_edit.h"
#include "ui/drop_session.h"
#include "ui/removal_session.h"
#include "ui/shell/dialog.h"

namespace zandrel::ui {

class CZandrelApp;

// The main window: the two names, the log pane and the drops. Each drop runs in a DropSession;
// the window shows what the session hands it, on the user-interface thread, in order.
class CZandrelDlg final : public shell::CDialog, private DropWindow, private RemovalWindow {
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
  void OnIncludeVcs();
  void OnTitleCase();
  void OnLanguageJapanese();  // the texts in Japanese from the next start, or the user's again
  void OnLanguageEnglish();   // likewise in English
  void OnExcludeBuild();
  void OnExcludePatterns();
  // Escape, the close box or the stop button while a drop runs: asks, then stops the drop at
  // its next file as a cancel does. While a removal runs: stops it before its next entry.
  void OnInterrupt() override;
  // Closes as the close box does; while a drop runs, stops it as a cancel does (no question) and
  // closes once it has ended, opening no window about it.
  void OnTerminationRequest() override;

  // Called on the user-interface thread each time a drop has ended, the window taking input again.
  std::function<void(const DropOutcome&)> drop_ended;

  // From the drop's start until its failures have been told and what it created is removed.
  bool drop_running() const { return session_.running() || ending_ || removal_.running(); }
  // While what a stopped batch created is being removed.
  bool removal_running() const { return removal_.running(); }
  int drops_started() const { return drops_started_; }
  int drops_refused() const { return drops_refused_; }
  // Replaces the file system that later drops and removals use (test support: never while one
  // runs).
  void UseFileSystem(std::unique_ptr<FileSystem> fs) { fs_ = std::move(fs); }
  // The window as its drop session speaks to it.
  DropWindow& drop_window() { return *this; }
  // The outcome of the last drop that ended.
  const std::optional<DropOutcome>& last_outcome() const { return last_outcome_; }
  const std::string& result_log() const { return result_log_; }
  const std::string& from() const { return from_; }
  const std::string& to() const { return to_; }

 private:
  // DropWindow: what the running drop shows and asks.
  void ReadNames(std::string& from, std::string& to) override;
  void BeginLog() override;
  void ShowLog(std::string_view text) override;
  void ShowBusy(const BatchProgress& progress) override;
  void ShowNotice(std::string_view text) override;
  int AskVariant(std::string_view question) override;
  // Asks with 上書き and ｷｬﾝｾﾙ; true only for 上書き.
  bool AskMirrorOverwrite(const std::string& folder) override;
  bool AskOutputsOverwrite(const std::string& first, int count) override;
  void DropEnded(const DropReport& report) override;
  // RemovalWindow: the removal of what a stopped batch created.
  void ShowRemovalBusy(int done, int total) override;
  void RemovalEnded(const std::vector<RemovalStep>& steps, int total) override;
  // The drop has ended and all that followed it: the window takes input and tells its owner.
  void Finished(const DropOutcome& outcome);

  // Adds `lines` to the log after what the user may have changed in it.
  void AddToLog(std::string_view lines);
  // Shows the options' check marks as the application object holds them.
  void ShowOptionChecks();
  // After a stopped folder batch: lists what it created and, when asked, starts its removal
  // (true; RemovalEnded follows); the log says what became of it.
  bool ShowStoppedBatch(const DropOutcome& outcome);

  CZandrelApp& app_;
  CDDEdit log_pane_;
  std::string result_log_;
  std::string from_;
  std::string to_;
  int icon_ = 0;
  FileTypeSnapshot snapshot_{};
  std::unique_ptr<FileSystem> fs_;
  DropSession session_;
  RemovalSession removal_;
  std::string removal_lines_;  // the log's lines to come before the removal's

  bool asking_ = false;                          // the question whether to stop is open
  std::optional<DropReport> ended_while_asked_;  // the end of a drop that came meanwhile
  bool ending_ = false;            // the drop has ended; the window tells its failures
  bool close_when_ended_ = false;  // the system asked the program to end during the drop
  int drops_started_ = 0;
  int drops_refused_ = 0;
  std::optional<DropOutcome> last_outcome_;
};

}  // namespace zandrel::ui
