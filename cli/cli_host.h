#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "cli/cli_options.h"
#include "drop/drop_files.h"
#include "drop/drop_host.h"

namespace zandrel {

// The command line as the host of one drop: the log goes to `out` as it grows (with "\n" for
// "\r\n"), notices and questions to `err`, answers come from `in`.
class CliHost final : public DropHost {
 public:
  CliHost(std::string from, std::string to, AnswerMode mode, std::FILE* in, std::FILE* out,
          std::FILE* err)
      : from_(std::move(from)), to_(std::move(to)), mode_(mode), in_(in), out_(out), err_(err) {
    progress_on_terminal_ = ::isatty(::fileno(err)) == 1;
  }

  void ReadFields(DropFields& fields) override;
  void ShowFields(const DropFields& fields) override;
  void ReleaseDropList() override {}  // the paths belong to the command line
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override;
  void Notice(std::string_view text) override;
  // Prints "zandrel-cli: " and the failure on one line of stderr.
  void ReportFailure(const Status& failure) override;
  // On a terminal, shows the count on one line of stderr, at most ten times a second.
  void Progress(int count) override;

 private:
  std::string from_, to_;
  AnswerMode mode_;
  std::FILE* in_;
  std::FILE* out_;
  std::FILE* err_;
  // Removes the progress line before anything else is written.
  void ClearProgress();

  std::size_t shown_ = 0;  // bytes of the log printed so far
  bool progress_on_terminal_ = false;
  bool progress_shown_ = false;
  std::chrono::steady_clock::time_point next_progress_{};
};

// zandrel-cli's exit status for a drop: 0 when it finished with no failed call, 1 otherwise.
int ExitStatusOf(const DropOutcome& outcome);

// `text` with every "\r\n" turned into "\n".
std::string WithUnixLineEnds(std::string_view text);

}  // namespace zandrel
