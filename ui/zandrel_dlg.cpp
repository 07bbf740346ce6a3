#include "ui/zandrel_dlg.h"

#include <algorithm>

#include "drop/remove_created.h"
#include "platform/default_platform.h"
#include "platform/system_text.h"
#include "ui/about_dlg.h"
#include "ui/alart_dlg.h"
#include "ui/created_dlg.h"
#include "ui/exclude_dlg.h"
#include "ui/failure_text.h"
#include "ui/fill_in.h"
#include "ui/messages.h"
#include "ui/overwrite_dlg.h"
#include "ui/resources.h"
#include "ui/shell/win_app.h"
#include "ui/window_drop_options.h"
#include "ui/zandrel_app.h"

namespace zandrel::ui {
namespace {

// A batch that lasts longer than this shows its running count.
constexpr std::chrono::milliseconds kBusyAfter{500};
constexpr std::chrono::milliseconds kBusyEvery{50};

}  // namespace

CZandrelDlg::CZandrelDlg(CZandrelApp& app)
    : CDialog(IDD_ZANDREL_DIALOG), app_(app), icon_(IDR_MAINFRAME), fs_(DefaultFileSystem()) {
  from_ = app.settings.from;
  to_ = app.settings.to;
  result_log_ = std::string(SystemText(ui_text::kReleaseNotes));
}

CZandrelDlg::~CZandrelDlg() {
  app_.settings.from = from_;
  app_.settings.to = to_;
}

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
  snapshot_ = TakeSnapshot(app_.settings.file_types);
  ShowOptionChecks();
  if (!app_.backend().HasJapaneseFont()) {
    app_.backend().Post([this] {
      if (peer()) shell::AfxMessageBox(SystemText(ui_text::kNoJapaneseFont));
    });
  }
  if (!app_.first_drop.empty()) {
    // Files named on the command line are one drop, handled once the window shows.
    app_.backend().Post([this, paths = app_.first_drop] {
      if (!peer()) return;
      shell::DropList drop(paths);
      OnDropFiles(drop);
    });
  }
  return true;
}

const shell::MessageMap* CZandrelDlg::GetMessageMap() const {
  using shell::MessageKind;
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
      {MessageKind::kCommand, ID_EXCLUDE_VCS, ID_EXCLUDE_VCS,
       &shell::CommandHandler<CZandrelDlg, &CZandrelDlg::OnExcludeVcs>},
      {MessageKind::kCommand, ID_EXCLUDE_BUILD, ID_EXCLUDE_BUILD,
       &shell::CommandHandler<CZandrelDlg, &CZandrelDlg::OnExcludeBuild>},
      {MessageKind::kCommand, ID_EXCLUDE_PATTERNS, ID_EXCLUDE_PATTERNS,
       &shell::CommandHandler<CZandrelDlg, &CZandrelDlg::OnExcludePatterns>},
  };
  static const shell::MessageMap kMap{CDialog::GetMessageMap(), kEntries};
  return &kMap;
}

void CZandrelDlg::OnSysCommand(int id) {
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

void CZandrelDlg::ShowOptionChecks() {
  const WindowOptions& options = app_.options;
  CheckMenuItem(ID_UNLISTED_TEXT, options.unlisted == UnlistedChoice::kText);
  CheckMenuItem(ID_UNLISTED_COPY, options.unlisted == UnlistedChoice::kCopy);
  CheckMenuItem(ID_EXCLUDE_VCS, options.exclude_vcs);
  CheckMenuItem(ID_EXCLUDE_BUILD, options.exclude_build);
  CheckMenuItem(ID_EXCLUDE_PATTERNS, !options.exclude_patterns.empty());
}

void CZandrelDlg::OnUnlistedText() {
  UnlistedChoice& unlisted = app_.options.unlisted;
  unlisted = unlisted == UnlistedChoice::kText ? UnlistedChoice::kSkip : UnlistedChoice::kText;
  ShowOptionChecks();
}

void CZandrelDlg::OnUnlistedCopy() {
  UnlistedChoice& unlisted = app_.options.unlisted;
  unlisted = unlisted == UnlistedChoice::kCopy ? UnlistedChoice::kSkip : UnlistedChoice::kCopy;
  ShowOptionChecks();
}

void CZandrelDlg::OnExcludeVcs() {
  app_.options.exclude_vcs = !app_.options.exclude_vcs;
  ShowOptionChecks();
}

void CZandrelDlg::OnExcludeBuild() {
  app_.options.exclude_build = !app_.options.exclude_build;
  ShowOptionChecks();
}

void CZandrelDlg::OnExcludePatterns() {
  CExcludeDlg patterns(app_.options.exclude_patterns);
  if (patterns.DoModal() == shell::IDOK) app_.options.exclude_patterns = patterns.patterns();
  ShowOptionChecks();
}

void CZandrelDlg::OnDropFiles(shell::DropList& drop) {
  if (running_ || !peer()) {
    ++drops_refused_;
    drop.Finish();
    return;
  }
  running_ = true;
  ++drops_started_;
  started_ = std::chrono::steady_clock::now();
  busy_count_ = -1;
  next_busy_ = std::chrono::steady_clock::duration::zero();
  shows_ = 0;
  stop_ = false;
  drop_options_ = ToDropOptions(app_.options);
  {
    std::lock_guard lock(summary_mutex_);
    summary_ = DropSummary{};
  }
  pending_ = DropFields{};
  pending_dirty_ = false;
  peer()->BlockInput(true);
  // The running count stands over a log pane that waits for this drop's lines.
  SetDlgItemText(IDC_RESULT_LOG, "");
  auto paths = std::make_shared<std::vector<std::string>>(drop.paths());
  drop.Finish();
  auto outcome = std::make_shared<DropOutcome>();
  app_.backend().RunInBackground(
      [this, paths, outcome] {
        DropFields fields;
        const DropContext context{*fs_, *this, snapshot_, &drop_options_, &stop_};
        *outcome = zandrel::OnDropFiles(context, fields, *paths);
      },
      [this, outcome] { DropEnded(*outcome); });
}

void CZandrelDlg::OnInterrupt() {
  if (!running_ || asking_) return;
  asking_ = true;
  const int answer =
      shell::AfxMessageBox(SystemText(ui_text::kStopQuestion), shell::MessageBoxButtons::kYesNo);
  asking_ = false;
  if (answer == shell::kIdYes && running_) stop_ = true;
}

void CZandrelDlg::OnTerminationRequest() {
  if (!running_) {
    CDialog::OnTerminationRequest();
    return;
  }
  close_when_ended_ = true;
  stop_ = true;
}

void CZandrelDlg::DropEnded(DropOutcome outcome) {
  ShowPending();
  std::string summary;
  {
    std::lock_guard lock(summary_mutex_);
    summary = summary_.Lines();
  }
  if (!summary.empty() && peer()) {
    UpdateData(true);
    result_log_ += summary;
    UpdateData(false);
  }
  // The log says what each file became; a failed copy or folder it does not name is said here.
  const std::string failures = FailuresNotice();
  if (!failures.empty() && !close_when_ended_) shell::AfxMessageBox(failures);
  last_outcome_ = outcome;
  running_ = false;
  if (peer()) peer()->BlockInput(false);
  if (close_when_ended_) {
    close_when_ended_ = false;
    if (drop_ended) drop_ended(outcome);
    CDialog::OnTerminationRequest();
    return;
  }
  if (outcome.folder_batch &&
      (outcome.end == DropEnd::kCancelled || outcome.end == DropEnd::kFailed)) {
    ShowStoppedBatch(outcome);
  }
  if (drop_ended) drop_ended(outcome);
}

void CZandrelDlg::ShowStoppedBatch(const DropOutcome& outcome) {
  std::string lines;
  if (!outcome.partial.empty() && !outcome.partial_created) {
    lines += FillIn(SystemText(ui_text::kPartialExisted), {outcome.partial});
  }
  const std::vector<CreatedEntry> created = DistinctCreated(outcome.created);
  const std::string count = std::to_string(created.size());
  if (created.empty()) {
    lines += SystemText(ui_text::kCreatedNothing);
  } else {
    CCreatedDlg list(created, outcome.partial_created ? outcome.partial : std::string());
    if (list.DoModal() != IDC_REMOVE_CREATED) {
      lines += FillIn(SystemText(ui_text::kCreatedKept), {count});
    } else {
      int removed = 0;
      for (const RemovalStep& step : RemoveCreated(*fs_, outcome.created)) {
        if (step.result == RemovalResult::kRemoved) {
          ++removed;
        } else if (step.result == RemovalResult::kKept) {
          lines += FillIn(SystemText(ui_text::kCreatedChanged), {step.entry.path});
        } else {
          lines += FailureText(step.failure) + "\r\n";
        }
      }
      lines += FillIn(SystemText(ui_text::kCreatedRemoved), {count, std::to_string(removed)});
    }
  }
  if (!peer()) return;
  UpdateData(true);
  result_log_ += lines;
  UpdateData(false);
}

void CZandrelDlg::ReadFields(DropFields& fields) {
  app_.backend().Call([&] {
    UpdateData(true);
    fields.from = from_;
    fields.to = to_;
    fields.result_log = result_log_;
  });
}

void CZandrelDlg::ShowFields(const DropFields& fields) {
  const int shown = ++shows_;
  {
    std::lock_guard lock(pending_mutex_);
    // The log of a drop only grows after its fresh start: the new part is all that is copied.
    std::string& log = pending_.result_log;
    const std::string& now = fields.result_log;
    if (now.size() >= log.size() && now.compare(0, log.size(), log) == 0) {
      log.append(now, log.size());
    } else {
      log = now;
    }
    pending_.from = fields.from;
    pending_.to = fields.to;
    pending_dirty_ = true;
    if (show_posted_) return;
    show_posted_ = true;
  }
  // Many lines in a row reach the window together: it shows the latest of them.
  app_.backend().Post([this] { ShowPending(); });
  UpdateBusy(shown - 1);
}

void CZandrelDlg::ShowPending() {
  {
    std::lock_guard lock(pending_mutex_);
    show_posted_ = false;
    if (!pending_dirty_) return;
    pending_dirty_ = false;
    from_ = pending_.from;
    to_ = pending_.to;
    result_log_ = pending_.result_log;
  }
  UpdateData(false);
}

void CZandrelDlg::FlushPending() {
  app_.backend().Call([this] { ShowPending(); });
}

void CZandrelDlg::Progress(int count) { UpdateBusy(count); }

void CZandrelDlg::UpdateBusy(int count) {
  busy_count_ = std::max(busy_count_.load(), count);
  const auto now = std::chrono::steady_clock::now();
  if (now - started_ < kBusyAfter) return;
  // The count is shown at most every 50 ms: the batch does not wait on the window for it.
  const auto next = std::chrono::steady_clock::time_point(next_busy_.load());
  if (now < next || busy_posted_.exchange(true)) return;
  next_busy_ = (now + kBusyEvery).time_since_epoch();
  app_.backend().Post([this] {
    busy_posted_ = false;
    if (running_ && peer()) peer()->ShowBusy(busy_count_);
  });
}

void CZandrelDlg::Remark(const Status& remark) {
  std::lock_guard lock(summary_mutex_);
  summary_.Remark(remark);
}

void CZandrelDlg::LeftOut(const std::string&, LeftOutReason reason, std::string_view detail) {
  std::lock_guard lock(summary_mutex_);
  summary_.LeftOut(reason, detail);
}

void CZandrelDlg::ReportFailure(const Status& failure) {
  std::lock_guard lock(failures_mutex_);
  if (static_cast<int>(failures_.size()) < ui_text::kFailuresListed) {
    failures_.push_back(FailureText(failure));
  } else {
    ++more_failures_;
  }
}

std::string CZandrelDlg::FailuresNotice() {
  std::lock_guard lock(failures_mutex_);
  if (failures_.empty()) return {};
  std::string text(SystemText(ui_text::kFailuresNotice));
  for (const std::string& line : failures_) text += line + "\r\n";
  if (more_failures_ > 0) {
    std::string more(SystemText(ui_text::kMoreFailures));
    more.replace(more.find("%d"), 2, std::to_string(more_failures_));
    text += more;
  }
  failures_.clear();
  more_failures_ = 0;
  return text;
}

std::optional<PromptChoice> CZandrelDlg::VariantPrompt(std::string_view question) {
  FlushPending();
  int answer = -1;
  app_.backend().Call([&] {
    CAlartDlg prompt;
    prompt.message = std::string(question);
    answer = prompt.DoModal();
  });
  return PromptChoiceOf(answer);
}

void CZandrelDlg::Notice(std::string_view text) {
  FlushPending();
  app_.backend().Call([&] { shell::AfxMessageBox(text); });
}

bool CZandrelDlg::ConfirmMirrorOverwrite(const std::string& folder) {
  FlushPending();
  int answer = shell::IDCANCEL;
  app_.backend().Call([&] {
    COverwriteDlg question(folder);
    answer = question.DoModal();
  });
  return answer == shell::IDOK;
}

}  // namespace zandrel::ui
