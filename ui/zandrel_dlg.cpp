/*
 * Runs the main window and carries one drop at a time from its start to its last log line.
 * OnDropFiles blocks input and starts session_, which calls back through the DropWindow methods
 * and ends in DropEnded; a stopped folder batch may go on to removal_ and RemovalEnded, and both
 * ways finish in Finished. The flags asking_, ending_ and close_when_ended_ decide what an end
 * does at once and what it puts off. Menu handlers change app_.options, read anew at each drop's
 * start, while the file types come from a snapshot taken in OnInitDialog.
 */
#include "ui/zandrel_dlg.h"

#include "drop/remove_created.h"
#include "engine/format_text.h"
#include "platform/default_platform.h"
#include "platform/escaped_text.h"
#include "ui/about_dlg.h"
#include "ui/alart_dlg.h"
#include "ui/busy_text.h"
#include "ui/created_dlg.h"
#include "ui/exclude_dlg.h"
#include "ui/failure_text.h"
#include "ui/messages.h"
#include "ui/overwrite_dlg.h"
#include "ui/resources.h"
#include "ui/shell/win_app.h"
#include "ui/window_drop_options.h"
#include "ui/zandrel_app.h"

namespace zandrel::ui {

CZandrelDlg::CZandrelDlg(CZandrelApp& app)
    : CDialog(IDD_ZANDREL_DIALOG),
      app_(app),
      icon_(IDR_MAINFRAME),
      fs_(DefaultFileSystem()),
      session_(app.backend(), *this),
      removal_(app.backend(), *this) {
  from_ = app.settings.from;
  to_ = app.settings.to;
  result_log_ = std::string(ui_text::kReleaseNotes.view());
}

// app_ is a reference written here, so the application object must outlive the window.
CZandrelDlg::~CZandrelDlg() {
  app_.settings.from = from_;
  app_.settings.to = to_;
}

// UpdateData(true), as ReadNames and AddToLog call it, runs this to bring the controls' text into
// result_log_, from_ and to_.
void CZandrelDlg::DoDataExchange(shell::CDataExchange& dx) {
  DDX_Control(dx, IDC_RESULT_LOG, log_pane_);
  DDX_Text(dx, IDC_RESULT_LOG, result_log_);
  DDX_Text(dx, IDC_FROM, from_);
  DDX_Text(dx, IDC_TO, to_);
}

bool CZandrelDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const std::string_view about = app_.resources().String(IDS_ABOUTBOX);
  if (!about.empty()) {
    AppendSystemMenu(0, "");
    AppendSystemMenu(IDM_ABOUTBOX, about);
  }
  SetIcon(icon_);
  DragAcceptFiles(true);
  log_pane_.DragAcceptFiles(true);
  // Taken once per OnInitDialog and passed to each drop; nothing here reads
  // app_.settings.file_types again afterwards.
  snapshot_ = TakeSnapshot(app_.settings.file_types);
  ShowOptionChecks();
  if (!app_.settings_notice.empty()) {
    // Posted, so that OnInitDialog returns before the box opens; peer() is tested when the task
    // runs, as the window may be gone by then.
    app_.backend().Post([this] {
      if (peer()) shell::AfxMessageBox(app_.settings_notice);
    });
  }
  if (!app_.backend().HasJapaneseFont()) {
    app_.backend().Post([this] {
      if (peer()) shell::AfxMessageBox(ui_text::kNoJapaneseFont);
    });
  }
  if (!app_.first_drop.empty()) {
    // Files named on the command line are one drop, handled once the window shows.
    app_.backend().Post([this, paths = app_.first_drop] {
      if (!peer()) return;
      shell::DropList drop(paths);
      // Takes the same route as files dropped by hand, so it is counted, and refused if a drop is
      // already running.
      OnDropFiles(drop);
    });
  }
  return true;
}

const shell::MessageMap* CZandrelDlg::GetMessageMap() const {
  using shell::MessageKind;
  // The first entry covers the whole range of system commands, so OnSysCommand has to pass on
  // those it does not handle.
  static const shell::MessageMapEntry kEntries[] = {
      {MessageKind::kSysCommand, 0, 0xFFFF,
       &shell::SysCommandHandler<CZandrelDlg, &CZandrelDlg::OnSysCommand>},
      {MessageKind::kDropFiles, 0, 0,
       &shell::DropFilesHandler<CZandrelDlg, &CZandrelDlg::OnDropFiles>},
      {MessageKind::kCommand, ID_APP_ABOUT, ID_APP_ABOUT,
       &shell::CommandHandler<CZandrelDlg, &CZandrelDlg::OnAbout>},
      {MessageKind::kCommand, ID_UNLISTED_TEXT, ID_UNLISTED_TEXT,
       &shell::CommandHandler<CZandrelDlg, &CZandrelDlg::OnUnlistedText>},
      {MessageKind::kCommand, ID_UNLISTED_COPY, ID_UNLISTED_COPY,
       &shell::CommandHandler<CZandrelDlg, &CZandrelDlg::OnUnlistedCopy>},
      {MessageKind::kCommand, ID_INCLUDE_VCS, ID_INCLUDE_VCS,
       &shell::CommandHandler<CZandrelDlg, &CZandrelDlg::OnIncludeVcs>},
      {MessageKind::kCommand, ID_EXCLUDE_BUILD, ID_EXCLUDE_BUILD,
       &shell::CommandHandler<CZandrelDlg, &CZandrelDlg::OnExcludeBuild>},
      {MessageKind::kCommand, ID_EXCLUDE_PATTERNS, ID_EXCLUDE_PATTERNS,
       &shell::CommandHandler<CZandrelDlg, &CZandrelDlg::OnExcludePatterns>},
      {MessageKind::kCommand, ID_TITLE_CASE, ID_TITLE_CASE,
       &shell::CommandHandler<CZandrelDlg, &CZandrelDlg::OnTitleCase>},
      {MessageKind::kCommand, ID_LANGUAGE_JA, ID_LANGUAGE_JA,
       &shell::CommandHandler<CZandrelDlg, &CZandrelDlg::OnLanguageJapanese>},
      {MessageKind::kCommand, ID_LANGUAGE_EN, ID_LANGUAGE_EN,
       &shell::CommandHandler<CZandrelDlg, &CZandrelDlg::OnLanguageEnglish>},
  };
  static const shell::MessageMap kMap{CDialog::GetMessageMap(), kEntries};
  return &kMap;
}

void CZandrelDlg::OnSysCommand(int id) {
  // The low four bits are masked off, as the system may use them itself: 0x0013 & 0xFFF0 gives
  // 0x0010, which still matches.
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal();
    return;
  }
  DefaultSysCommand(id);
}

void CZandrelDlg::OnAbout() {
  CAboutDlg about;
  about.DoModal();
}

// Sets all eight marks from app_.options, so a handler changes its option and calls this instead
// of tracking marks; that also clears the mark of a choice it displaced.
void CZandrelDlg::ShowOptionChecks() {
  const WindowOptions& options = app_.options;
  CheckMenuItem(ID_UNLISTED_TEXT, options.unlisted == UnlistedChoice::kText);
  CheckMenuItem(ID_UNLISTED_COPY, options.unlisted == UnlistedChoice::kCopy);
  CheckMenuItem(ID_INCLUDE_VCS, options.include_vcs);
  CheckMenuItem(ID_EXCLUDE_BUILD, options.exclude_build);
  CheckMenuItem(ID_EXCLUDE_PATTERNS, !options.exclude_patterns.empty());
  CheckMenuItem(ID_TITLE_CASE, options.title_case);
  CheckMenuItem(ID_LANGUAGE_JA, options.language == "ja");
  CheckMenuItem(ID_LANGUAGE_EN, options.language == "en");
}

void CZandrelDlg::OnUnlistedText() {
  UnlistedChoice& unlisted = app_.options.unlisted;
  // Choosing the checked item falls back to kSkip, which has no menu item of its own; from kCopy
  // the choice goes straight to kText.
  unlisted = unlisted == UnlistedChoice::kText ? UnlistedChoice::kSkip : UnlistedChoice::kText;
  ShowOptionChecks();
}

void CZandrelDlg::OnUnlistedCopy() {
  UnlistedChoice& unlisted = app_.options.unlisted;
  unlisted = unlisted == UnlistedChoice::kCopy ? UnlistedChoice::kSkip : UnlistedChoice::kCopy;
  ShowOptionChecks();
}

void CZandrelDlg::OnIncludeVcs() {
  app_.options.include_vcs = !app_.options.include_vcs;
  ShowOptionChecks();
}

void CZandrelDlg::OnExcludeBuild() {
  app_.options.exclude_build = !app_.options.exclude_build;
  ShowOptionChecks();
}

void CZandrelDlg::OnTitleCase() {
  app_.options.title_case = !app_.options.title_case;
  ShowOptionChecks();
}

// A language chosen again goes back to the user's.
void CZandrelDlg::OnLanguageJapanese() {
  std::string& language = app_.options.language;
  // With "en" set this gives "ja" in one step, so the two language marks are never on together.
  language = language == "ja" ? "" : "ja";
  ShowOptionChecks();
}

void CZandrelDlg::OnLanguageEnglish() {
  std::string& language = app_.options.language;
  language = language == "en" ? "" : "en";
  ShowOptionChecks();
}

void CZandrelDlg::OnExcludePatterns() {
  CExcludeDlg patterns(app_.options.exclude_patterns);
  // The list is replaced whole, and only on OK.
  if (patterns.DoModal() == shell::IDOK) app_.options.exclude_patterns = patterns.patterns();
  ShowOptionChecks();
}

void CZandrelDlg::OnDropFiles(shell::DropList& drop) {
  // Refused while a conversion, its ending or a removal is under way, or without a peer. Finish is
  // called on both paths; on the accepted one the paths are taken first.
  if (drop_running() || !peer()) {
    ++drops_refused_;
    drop.Finish();
    return;
  }
  std::vector<std::string> paths = drop.paths();
  drop.Finish();
  ++drops_started_;
  // Comes before Start: blocking after it could lock the window for good if the drop had already
  // ended.
  peer()->BlockInput(true);
  session_.Start(*fs_, snapshot_, ToDropOptions(app_.options), std::move(paths));
}

void CZandrelDlg::OnInterrupt() {
  if (removal_.running()) {
    // What is not removed yet stays as it is: nothing to ask.
    removal_.Stop();
    return;
  }
  // asking_ keeps a second Escape from opening a second question.
  if (!drop_running() || asking_) return;
  asking_ = true;
  // The drop waits while it is asked about; one that ends meanwhile closes the question.
  session_.Hold();
  const int answer = shell::AfxMessageBox(ui_text::kStopQuestion, shell::MessageBoxButtons::kYesNo);
  asking_ = false;
  // The drop may have ended while the question was open, so a yes counts only if one still runs.
  // Stop comes before Release, so the held drop is told to stop before it is let go on.
  if (answer == shell::kIdYes && drop_running()) session_.Stop();
  session_.Release();
  if (ended_while_asked_) {
    // Moving alone leaves the optional engaged, and the next question would replay this end, hence
    // the reset. asking_ is false by now, so this time DropEnded runs through.
    const DropReport report = std::move(*ended_while_asked_);
    ended_while_asked_.reset();
    DropEnded(report);
  }
}

void CZandrelDlg::OnTerminationRequest() {
  if (!drop_running()) {
    CDialog::OnTerminationRequest();
    return;
  }
  // Set before the stops, so that whenever the end arrives, DropEnded opens no box or list and
  // Finished closes the window.
  close_when_ended_ = true;
  if (removal_.running()) removal_.Stop();
  session_.Stop();
}

void CZandrelDlg::ReadNames(std::string& from, std::string& to) {
  // Without this the drop would get the names as of the last exchange, not what the edit boxes
  // show now.
  UpdateData(true);
  from = from_;
  to = to_;
}

void CZandrelDlg::BeginLog() {
  if (!peer()) return;
  // The running count stands over a log pane that waits for this drop's lines.
  result_log_.clear();
  SetDlgItemText(IDC_RESULT_LOG, "");
}

void CZandrelDlg::ShowLog(std::string_view text) {
  if (!peer()) return;
  // A window shows names as a terminal does: a control byte never breaks or forges a line.
  const std::string shown = EscapeControlBytesKeepingLineEnds(text);
  // The string and the control get the same escaped text, which keeps them alike without another
  // UpdateData.
  result_log_ += shown;
  AppendDlgItemText(IDC_RESULT_LOG, shown);
}

void CZandrelDlg::ShowBusy(const BatchProgress& progress) {
  if (peer()) peer()->ShowBusy(BusyText(progress));
}

void CZandrelDlg::ShowRemovalBusy(int done, int total) {
  if (peer()) peer()->ShowBusy(RemovalBusyText(done, total));
}

void CZandrelDlg::ShowNotice(std::string_view text) { shell::AfxMessageBox(text); }

int CZandrelDlg::AskVariant(std::string_view question) {
  CAlartDlg prompt;
  prompt.message = std::string(question);
  return prompt.DoModal();
}

bool CZandrelDlg::AskMirrorOverwrite(const std::string& folder) {
  COverwriteDlg question(folder);
  return question.DoModal() == shell::IDOK;
}

bool CZandrelDlg::AskOutputsOverwrite(const std::string& first, int count) {
  COverwriteDlg question(first, count);
  return question.DoModal() == shell::IDOK;
}

void CZandrelDlg::AddToLog(std::string_view lines) {
  if (lines.empty() || !peer()) return;
  // Reads the user's edits back into result_log_, which would otherwise lack them once ShowLog
  // appends.
  UpdateData(true);
  ShowLog(lines);
}

void CZandrelDlg::DropEnded(const DropReport& report) {
  if (asking_) {
    // The question to stop is moot: it is closed, and the end is shown once it has returned.
    ended_while_asked_ = report;
    app_.backend().EndMessageBoxes();
    return;
  }
  const DropOutcome& outcome = report.outcome;
  // Keeps drop_running() true while the failure box is open: files dropped then are refused, and a
  // request to close waits for Finished.
  ending_ = true;
  AddToLog(report.summary);
  // The log says what each file became; a failed copy or folder it does not name is said here.
  if (!report.failures.empty() && !close_when_ended_) shell::AfxMessageBox(report.failures);
  // Stored before ShowStoppedBatch, as RemovalEnded reads it to finish this drop.
  last_outcome_ = outcome;
  ending_ = false;
  if (peer()) peer()->BlockInput(false);
  // close_when_ended_ is tested again because the request to close can arrive while the failure
  // box is open. The list opens in the last operand, so only for a folder batch that was cancelled
  // or failed.
  if (!close_when_ended_ && outcome.folder_batch &&
      (outcome.end == DropEnd::kCancelled || outcome.end == DropEnd::kFailed) &&
      ShowStoppedBatch(outcome)) {
    return;  // the removal runs; its end finishes the drop
  }
  Finished(outcome);
}

void CZandrelDlg::Finished(const DropOutcome& outcome) {
  // Needed for the removal path, where ShowStoppedBatch has blocked input again after DropEnded
  // released it.
  if (peer()) peer()->BlockInput(false);
  if (close_when_ended_) {
    close_when_ended_ = false;
    // The owner hears of the end before the window is closed.
    if (drop_ended) drop_ended(outcome);
    CDialog::OnTerminationRequest();
    return;
  }
  if (drop_ended) drop_ended(outcome);
}

bool CZandrelDlg::ShowStoppedBatch(const DropOutcome& outcome) {
  std::string lines;
  // A partial file that was there before the batch gets a log line; one the batch created is named
  // in the list dialog instead.
  if (!outcome.partial.empty() && !outcome.partial_created) {
    lines += FormatText(ui_text::kPartialExisted.view(), {EscapeControlBytes(outcome.partial)});
  }
  const std::vector<CreatedEntry> created = DistinctCreated(outcome.created);
  const std::string count = std::to_string(created.size());
  if (created.empty()) {
    lines += ui_text::kCreatedNothing.view();
  } else {
    // The list shows the names escaped; what is removed is the batch's own record.
    std::vector<CreatedEntry> shown = created;
    for (CreatedEntry& entry : shown) entry.path = EscapeControlBytes(entry.path);
    CCreatedDlg list(shown,
                     outcome.partial_created ? EscapeControlBytes(outcome.partial) : std::string());
    // Any other way out of the list keeps the entries and logs their count.
    if (list.DoModal() != IDC_REMOVE_CREATED) {
      lines += FormatText(ui_text::kCreatedKept, {count});
    } else if (peer()) {
      // Off the user-interface thread, as a batch runs: the window repaints and can stop it.
      removal_lines_ = std::move(lines);
      // DropEnded has released input by now, so it is blocked again. From here RemovalEnded must
      // log the lines put aside in removal_lines_ and finish the drop.
      peer()->BlockInput(true);
      // The list is gone: the count stands from the start, as the user asked for the work.
      ShowRemovalBusy(0, static_cast<int>(created.size()));
      removal_.Start(*fs_, outcome.created);
      // True makes DropEnded return without Finished; otherwise drop_ended would be called twice
      // for one drop.
      return true;
    }
  }
  AddToLog(lines);
  return false;
}

void CZandrelDlg::RemovalEnded(const std::vector<RemovalStep>& steps, int total) {
  std::string lines = std::move(removal_lines_);
  // A moved-from string has no promised content, so it is emptied for the next batch.
  removal_lines_.clear();
  // Counts kRemoved only: of three steps that were removed, kept and failed, it ends at 1, and the
  // other two add a line each.
  int removed = 0;
  for (const RemovalStep& step : steps) {
    if (step.result == RemovalResult::kRemoved) {
      ++removed;
    } else if (step.result == RemovalResult::kKept) {
      lines += FormatText(ui_text::kCreatedChanged, {EscapeControlBytes(step.entry.path)});
    } else {
      lines += FailureText(step.failure) + "\r\n";
    }
  }
  // Steps may stop short of the total: with a total of 5 and 3 steps, 2 are left and the line is
  // added; with 5 steps nothing is left and it is omitted.
  const int left = total - static_cast<int>(steps.size());
  if (left > 0) lines += FormatText(ui_text::kCreatedRemovalStopped, {std::to_string(left)});
  lines += FormatText(ui_text::kCreatedRemoved, {std::to_string(total), std::to_string(removed)});
  AddToLog(lines);
  // DropEnded filled last_outcome_ before the removal began, so it holds a value; the owner gets
  // the drop's own outcome, however the removal went.
  Finished(*last_outcome_);
}

}  // namespace zandrel::ui
