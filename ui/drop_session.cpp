#include "ui/drop_session.h"

#include <algorithm>
#include <memory>

#include "drop/messages.h"
#include "engine/format_text.h"
#include "platform/escaped_text.h"
#include "platform/system_text.h"
#include "ui/failure_text.h"
#include "ui/messages.h"
#include "ui/question_site.h"

namespace zandrel::ui {

DropSession::DropSession(shell::Backend& backend, DropWindow& window, BusyPace pace)
    : backend_(backend), window_(window), pace_(pace) {}

bool DropSession::Start(FileSystem& fs, const FileTypeSnapshot& file_types, DropOptions options,
                        std::vector<std::string> paths) {
  if (running_) return false;
  running_ = true;
  stop_ = false;
  gate_.Release();
  options_ = std::move(options);
  {
    std::lock_guard lock(mutex_);
    log_.clear();
    lines_ = 0;
    log_begun_ = false;
    busy_ = BatchProgress{-1};
    started_ = std::chrono::steady_clock::now();
    next_busy_ = started_ + pace_.after;
    summary_ = DropSummary{};
    failures_.clear();
    more_failures_ = 0;
  }
  auto outcome = std::make_shared<DropOutcome>();
  backend_.RunInBackground(
      [this, &fs, &file_types, outcome, paths = std::move(paths)] {
        DropFields fields;
        DropContext context{fs, *this, file_types, &options_, &stop_};
        context.gate = &gate_;
        *outcome = zandrel::OnDropFiles(context, fields, paths);
      },
      [this, outcome] { Ended(*outcome); });
  return true;
}

void DropSession::ReadFields(DropFields& fields) {
  backend_.Call([&] { window_.ReadNames(fields.from, fields.to); });
  to_ = fields.to;
}

void DropSession::ShowVariantSite(const VariantSite& site) {
  site_file_.assign(site.file);
  site_line_.assign(site.line);
  site_variant_.assign(site.variant);
  site_ = VariantSite{site_file_, site.line_number, site_line_, site.offset, site_variant_};
}

void DropSession::AppendLog(std::string_view text) {
  bool post = false;
  int count = 0;
  {
    std::lock_guard lock(mutex_);
    log_ += ShownDropText(text);
    ++lines_;
    // A single-file drop counts the files logged before the latest line.
    count = lines_ - 2;
    post = lines_ > 1 && !log_posted_;
    log_posted_ = log_posted_ || post;
  }
  // Lines that come faster than the window shows them are shown together; the log's heading
  // waits for the first line below it.
  if (post) backend_.Post([this] { ShowGatheredLog(); });
  if (count >= 0) CountBusy(BatchProgress{count});
}

void DropSession::ShowGatheredLog() {
  std::string text;
  bool begins = false;
  {
    std::lock_guard lock(mutex_);
    log_posted_ = false;
    // The heading came: the drop was not refused, and the pane is cleared before what follows.
    begins = lines_ > 0 && !log_begun_;
    log_begun_ = log_begun_ || begins;
    if (lines_ >= 2) text.swap(log_);
  }
  if (begins) window_.BeginLog();
  if (!text.empty()) window_.ShowLog(text);
}

void DropSession::Progress(const BatchProgress& progress) { CountBusy(progress); }

void DropSession::CountBusy(const BatchProgress& progress) {
  {
    std::lock_guard lock(mutex_);
    // A folder batch's log has its heading and closing lines only: its counts come in Progress.
    const int created = std::max(busy_.created, progress.created);
    if (progress.files_listed > 0 || busy_.files_listed == 0) busy_ = progress;
    busy_.created = created;
    // The drop never waits on the window for its count.
    const auto now = std::chrono::steady_clock::now();
    if (busy_posted_ || now < next_busy_) return;
    busy_posted_ = true;
    next_busy_ = now + pace_.every;
  }
  backend_.Post([this] {
    BatchProgress shown;
    {
      std::lock_guard lock(mutex_);
      busy_posted_ = false;
      shown = busy_;
    }
    if (running_) window_.ShowBusy(shown);
  });
}

void DropSession::ReportFailure(const Status& failure) {
  std::lock_guard lock(mutex_);
  // With a limit of 10, twelve failures leave ten lines and more_failures_ at 2.
  if (static_cast<int>(failures_.size()) < ui_text::kFailuresListed) {
    failures_.push_back(FailureText(failure));
  } else {
    ++more_failures_;
  }
}

void DropSession::Remark(const FileRemark& remark) {
  std::lock_guard lock(mutex_);
  summary_.Remark(remark);
}

void DropSession::LeftOut(const std::string&, LeftOutReason reason, std::string_view detail) {
  std::lock_guard lock(mutex_);
  summary_.LeftOut(reason, detail);
}

void DropSession::StaleTemporariesRemoved(const std::string& folder, std::size_t count) {
  std::lock_guard lock(mutex_);
  summary_.StaleTemporariesRemoved(folder, count);
}

// Each modal window comes after the lines written before it.
std::optional<PromptChoice> DropSession::VariantPrompt(std::string_view question) {
  int answer = -1;
  // The site belongs to this question only.
  const std::string shown =
      QuestionWithSite(site_ ? &*site_ : nullptr, ShownDropText(question), to_);
  site_.reset();
  backend_.Call([&] {
    ShowGatheredLog();
    answer = window_.AskVariant(EscapeControlBytesKeepingLineEnds(shown));
  });
  return PromptChoiceOf(answer);
}

void DropSession::Notice(std::string_view text) {
  backend_.Call([&] {
    ShowGatheredLog();
    window_.ShowNotice(ShownDropText(text));
  });
}

bool DropSession::ConfirmMirrorOverwrite(const std::string& folder) {
  bool overwrite = false;
  backend_.Call([&] {
    ShowGatheredLog();
    overwrite = window_.AskMirrorOverwrite(EscapeControlBytes(folder));
  });
  return overwrite;
}

bool DropSession::ConfirmOutputsOverwrite(const std::string& first, int count) {
  bool overwrite = false;
  backend_.Call([&] {
    ShowGatheredLog();
    overwrite = window_.AskOutputsOverwrite(EscapeControlBytes(first), count);
  });
  return overwrite;
}

void DropSession::Ended(const DropOutcome& outcome) {
  ShowGatheredLog();
  DropReport report{outcome, {}, {}};
  {
    std::lock_guard lock(mutex_);
    summary_.Encodings(outcome.encodings);
    if (outcome.replaced > 0) {
      report.summary = FormatText(ui_text::kSummaryReplaced.view(),
                                  {std::to_string(outcome.replaced),
                                   std::to_string(outcome.mirror_files - outcome.replaced)});
    }
    report.summary += summary_.Lines();
    if (!failures_.empty()) {
      report.failures = ui_text::kFailuresNotice.view();
      for (const std::string& line : failures_) report.failures += line + "\r\n";
      if (more_failures_ > 0) {
        report.failures +=
            FormatText(ui_text::kMoreFailures.view(), {std::to_string(more_failures_)});
      }
    }
  }
  running_ = false;
  window_.DropEnded(report);
}

}  // namespace zandrel::ui
