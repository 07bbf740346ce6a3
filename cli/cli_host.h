#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "cli/answer_line.h"
#include "cli/cli_options.h"
#include "cli/left_out_tally.h"
#include "drop/drop_files.h"
#include "drop/drop_host.h"
#include "platform/process_info.h"

namespace zandrel {

// The command line as the host of one drop: the log goes to `out` as it grows (with "\n" for
// "\r\n"), notices and questions to `err`, answers come from `in`. Control bytes in names are
// shown escaped (EscapeControlBytes) everywhere but in the log on a file or a pipe.
class CliHost final : public DropHost {
 public:
  CliHost(std::string from, std::string to, AnswerMode mode, std::FILE* in, std::FILE* out,
          std::FILE* err)
      : from_(std::move(from)), to_(std::move(to)), mode_(mode), in_(in), out_(out), err_(err) {
    progress_on_terminal_ = IsTerminal(err);
    log_on_terminal_ = IsTerminal(out);
    // Without standard input (on Windows, `in` is then null) every answer is the end of input.
    answers_from_terminal_ = in != nullptr && IsTerminal(in);
    // Colour as terminals take it, unless NO_COLOR asks for none.
    const char* term = std::getenv("TERM");
    colour_ = progress_on_terminal_ && std::getenv("NO_COLOR") == nullptr &&
              !(term != nullptr && std::string_view(term) == "dumb");
  }

  void ReadFields(DropFields& fields) override;
  // Prints `text` on `out` as it comes, with "\n" for "\r\n", escaped on a terminal.
  void AppendLog(std::string_view text) override;
  // In ask mode: shows the site kept by ShowVariantSite, the question and the answers; a
  // spelling answered with A is converted (6), in every file from then on, without asking.
  // --answer all converts every spelling.
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override;
  bool WantsVariantSites() const override { return mode_ == AnswerMode::kAsk; }
  // Outside ask mode: what VariantPrompt answers, the site kept but never shown.
  std::optional<PromptChoice> FixedAnswer() const override;
  void ShowVariantSite(const VariantSite& site) override;
  void Notice(std::string_view text) override;
  // Prints "zandrel-cli: " and the failure on one line of stderr.
  void ReportFailure(const Status& failure) override;
  // Counts what was left out; in a preview, prints "would skip PATH (reason)" with the plan.
  void LeftOut(const std::string& path, LeftOutReason reason, std::string_view detail) override;
  // Prints "zandrel-cli: " and the remark on one line of stderr.
  void Remark(const FileRemark& remark) override { Say(remark.ToString()); }
  // Says on stderr how many stale temporaries were removed from `folder`.
  void StaleTemporariesRemoved(const std::string& folder, std::size_t count) override;
  // Says on stderr that the mirror folder exists and its files will be overwritten.
  void MirrorExists(const std::string& folder);
  // In ask mode: asks on stderr whether to write into the existing `folder`; y goes on, c or the
  // end of input (said on stderr) cancels, any other line is told the answers and asked for one
  // again. Otherwise MirrorExists, then true.
  bool ConfirmMirrorOverwrite(const std::string& folder) override;

  // Says on stderr how many "$" files exist already, the first, and that they are replaced.
  void OutputsExist(const std::string& first, int count) override;
  // In ask mode: asks on stderr whether to replace the existing "$" files, answered as
  // ConfirmMirrorOverwrite is. Otherwise OutputsExist, then true.
  bool ConfirmOutputsOverwrite(const std::string& first, int count) override;

  // Tells LeftOut which rules its exclusions come from, to count them by kind.
  void SetExcludeRules(const ExcludeRules* rules) { exclude_ = rules; }
  // A question waiting for its answer when `stop` is set is answered as the end of input does.
  void SetStop(const std::atomic<bool>* stop) { stop_ = stop; }
  // Makes LeftOut print its line through `plan` (a preview's printer of changes).
  void SetPlan(std::function<void(std::string_view)> plan) { plan_ = std::move(plan); }
  const LeftOutTally& left_out() const { return left_out_; }
  // Writes "zandrel-cli: " and `line`, its control bytes escaped, on stderr.
  void Say(std::string_view line);
  // On a terminal, shows the progress on one line of stderr (ProgressLine), at most ten times a
  // second.
  void Progress(const BatchProgress& progress) override;
  // On a terminal, shows the removal's `done` of `total` the same way (RemovalLine), its first
  // entry at once.
  void RemovalProgress(int done, int total);

 private:
  std::string from_, to_;
  AnswerMode mode_;
  std::FILE* in_;
  std::FILE* out_;
  std::FILE* err_;
  const std::atomic<bool>* stop_ = nullptr;
  const ExcludeRules* exclude_ = nullptr;
  // Writes "zandrel-cli: " and `line` as it is (shown text already) on stderr.
  void SayShown(std::string_view line);
  // Shows `line` as the progress line on a terminal, at most ten times a second.
  void ShowProgress(std::string_view line);
  // Removes the progress line before anything else is written.
  void ClearProgress();
  // Shows `shown` (a question, or nothing) and the overwrite answers until y (true) or c
  // (false) is read; the end of input is c.
  bool AskOverwrite(std::string shown);
  // Says that the input ended with a question unanswered, unless a stop ended it.
  void SayNoAnswer();
  // Writes `question` and the `answers` line on stderr and reads one answer line into `line`.
  AnswerLine Ask(std::string_view question, std::string_view answers, std::string& line);

  std::function<void(std::string_view)> plan_;
  std::string site_text_;                 // the site of the coming question
  std::string site_variant_;              // and its spelling
  std::string site_replacement_;          // and what converting it writes
  std::set<std::string> convert_always_;  // spellings answered A
  LeftOutTally left_out_;
  bool progress_on_terminal_ = false;
  bool log_on_terminal_ = false;
  bool answers_from_terminal_ = false;
  bool colour_ = false;
  bool progress_shown_ = false;
  std::chrono::steady_clock::time_point next_progress_{};
};

// zandrel-cli's exit status for a drop: 0 when it finished with no failed call, 1 otherwise.
int ExitStatusOf(const DropOutcome& outcome);

// `text` with every "\r\n" turned into "\n".
std::string WithUnixLineEnds(std::string_view text);

}  // namespace zandrel
