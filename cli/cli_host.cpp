/*
 * Carries one drop's traffic over the standard streams: the log goes to out_, notices, questions
 * and the progress line to err_, and answers come from in_. Both outputs may be the same terminal,
 * so log text, notices and questions first clear the progress line, and out_ is flushed before a
 * notice or question, which keeps texts in the order they arose. ShowVariantSite must come before
 * the VariantPrompt it belongs to, which uses the kept site up. Text is to be escaped once: Say
 * does it, while SayShown and Ask take text that is ready to show.
 */
#include "cli/cli_host.h"

#include "cli/answer_line.h"
#include "cli/console_output.h"
#include "cli/messages.h"
#include "cli/progress_line.h"
#include "cli/variant_site_text.h"
#include "drop/messages.h"
#include "engine/format_text.h"
#include "platform/escaped_text.h"

namespace zandrel {
namespace {

void Put(std::FILE* f, std::string_view bytes) { WriteText(f, bytes); }

// "existing "$" files: 2, the first /p/$a.cpp".
std::string ExistingOutputsText(const std::string& first, int count) {
  return std::string(cli_text::kOutputsExist) + std::to_string(count) +
         std::string(cli_text::kOutputsFirst) + first;
}

}  // namespace

int ExitStatusOf(const DropOutcome& outcome) {
  return outcome.end == DropEnd::kFinished && outcome.failures == 0 ? 0 : 1;
}

std::string WithUnixLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a "\r" right before a "\n" goes: "a\r\r\nb" becomes "a\r\nb". A "\r" at the very end
    // stays, so a pair must not be split between two calls.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

void CliHost::ReadFields(DropFields& fields) {
  fields.from = from_;
  fields.to = to_;
}

void CliHost::Progress(const BatchProgress& progress) {
  if (progress_on_terminal_) ShowProgress(ProgressLine(progress));
}

void CliHost::RemovalProgress(int done, int total) {
  if (done <= 1) next_progress_ = {};  // a new count: not held back by the batch's last line
  if (progress_on_terminal_) ShowProgress(RemovalLine(done, total));
}

void CliHost::ShowProgress(std::string_view line) {
  const auto now = std::chrono::steady_clock::now();
  // Lines that come too early are dropped, not queued: after one at 0 ms, those at 40 and 90 ms
  // are lost and one at 100 ms shows.
  if (now < next_progress_) return;
  next_progress_ = now + std::chrono::milliseconds(100);
  // Returns to the first column and clears to the line's end; as no line feed follows, the next
  // progress line replaces this one.
  Put(err_, "\r\x1b[K" + std::string(cli_text::kNoticePrefix) + std::string(line));
  std::fflush(err_);
  progress_shown_ = true;
}

void CliHost::ClearProgress() {
  // The flag keeps the escape sequence out of a redirected err_, where no progress line is shown.
  if (!progress_shown_) return;
  Put(err_, "\r\x1b[K");
  std::fflush(err_);
  progress_shown_ = false;
}

void CliHost::AppendLog(std::string_view text) {
  ClearProgress();
  // Scripts read the log byte for byte; a terminal shows names with their control bytes escaped.
  Put(out_, WithUnixLineEnds(log_on_terminal_ ? ShownDropText(text) : text));
  std::fflush(out_);
}

std::optional<PromptChoice> CliHost::FixedAnswer() const {
  switch (mode_) {
    case AnswerMode::kAll:
      // Each spelling converted where it stands: a second, different one never ends the file.
      return PromptChoice::kConvert;
    case AnswerMode::kConvert:
      return PromptChoice::kConvert;
    case AnswerMode::kSkip:
      return PromptChoice::kSkip;
    case AnswerMode::kCancel:
      return PromptChoice::kCancel;
    case AnswerMode::kAsk:
      break;
  }
  return std::nullopt;
}

std::optional<PromptChoice> CliHost::VariantPrompt(std::string_view question) {
  // Comes before anything is read or printed, so in_ stays untouched outside ask mode. A site kept
  // then simply waits for the next one to overwrite it.
  if (const std::optional<PromptChoice> fixed = FixedAnswer()) return fixed;
  // The site belongs to this question only.
  const std::string site_text = std::move(site_text_);
  const std::string variant = std::move(site_variant_);
  const std::string replacement = std::move(site_replacement_);
  // A moved-from string has unspecified contents, so each is emptied; a later question without a
  // site must not show this one.
  site_text_.clear();
  site_variant_.clear();
  site_replacement_.clear();
  // The match is by exact spelling: A for Myapp does not cover myApp.
  if (!variant.empty() && convert_always_.count(variant)) return PromptChoice::kConvert;
  ClearProgress();
  std::fflush(out_);
  // What each answer writes, when the site said.
  const std::string writes =
      variant.empty() ? std::string()
                      : FormatText(cli_text::kAnswerWritesLine,
                                   {EscapeControlBytes(replacement), EscapeControlBytes(variant)});
  std::string line;
  // The whole question is shown once, with what the spelling becomes ("Myapp → NewTool"); after
  // a line that is no answer, only the answers.
  std::string shown = site_text + WithUnixLineEnds(ShownDropText(question)) + "\n";
  if (!variant.empty()) {
    shown += EscapeControlBytes(variant) + std::string(cli_text::kReplacementArrow) +
             EscapeControlBytes(replacement) + "\n" + writes;
  }
  for (;;) {
    const AnswerLine read = Ask(shown, cli_text::kAnswerPrompt, line);
    if (read == AnswerLine::kEnd) {
      SayNoAnswer();
      return PromptChoice::kCancel;
    }
    // Answers must match exactly, so "a" and "A" differ and "yes" is none. A line that is too long
    // also falls through to the reminder.
    if (read == AnswerLine::kLine) {
      if (line == "a") return PromptChoice::kReplaceAll;
      if (line == "y") return PromptChoice::kConvert;
      if (line == "n") return PromptChoice::kSkip;
      if (line == "c") return PromptChoice::kCancel;
      if (line == "A") {
        if (!variant.empty()) convert_always_.insert(variant);
        return PromptChoice::kConvert;
      }
    }
    Say(std::string(cli_text::kNotAnAnswer) + std::string(cli_text::kVariantAnswers));
    shown.clear();
  }
}

void CliHost::SayNoAnswer() {
  // A stop ends the input too; it says so itself.
  if (stop_ == nullptr || !stop_->load()) Say(cli_text::kNoAnswer);
}

bool CliHost::ConfirmMirrorOverwrite(const std::string& folder) {
  // Every other mode goes on after the notice, kSkip and kCancel included.
  if (mode_ != AnswerMode::kAsk) {
    MirrorExists(folder);
    return true;
  }
  ClearProgress();
  std::fflush(out_);
  return AskOverwrite(EscapeControlBytes(folder) + std::string(cli_text::kMirrorQuestion) + "\n");
}

bool CliHost::ConfirmOutputsOverwrite(const std::string& first, int count) {
  if (mode_ != AnswerMode::kAsk) {
    OutputsExist(first, count);
    return true;
  }
  ClearProgress();
  std::fflush(out_);
  // Ask prints its text as it is, so the name is escaped here, before the line feed is added;
  // OutputsExist leaves the escaping to Say.
  return AskOverwrite(ExistingOutputsText(EscapeControlBytes(first), count) +
                      std::string(cli_text::kOutputsQuestion) + "\n");
}

void CliHost::OutputsExist(const std::string& first, int count) {
  Say(ExistingOutputsText(first, count) + std::string(cli_text::kOutputsReplaced));
}

bool CliHost::AskOverwrite(std::string shown) {
  std::string line;
  for (;;) {
    const AnswerLine read = Ask(shown, cli_text::kMirrorPrompt, line);
    if (read == AnswerLine::kEnd) {
      SayNoAnswer();
      return false;
    }
    if (read == AnswerLine::kLine && line == "y") return true;
    if (read == AnswerLine::kLine && line == "c") return false;
    Say(std::string(cli_text::kNotAnAnswer) + std::string(cli_text::kOverwriteAnswers));
    shown.clear();
  }
}

AnswerLine CliHost::Ask(std::string_view question, std::string_view answers, std::string& line) {
  Put(err_, question);
  Put(err_, answers);
  // Answers typed at a terminal end the line themselves; piped ones do not.
  if (!answers_from_terminal_) Put(err_, "\n");
  std::fflush(err_);
  const AnswerLine read = ReadAnswerLine(in_, line, stop_);
  // Ctrl-D at a terminal leaves the cursor behind the prompt; this line feed puts the next notice
  // on a line of its own.
  if (read == AnswerLine::kEnd && answers_from_terminal_) Put(err_, "\n");
  return read;
}

// Goes to SayShown and not to Say, because ShownDropText has prepared the text already and Say
// would escape it a second time.
void CliHost::Notice(std::string_view text) { SayShown(WithUnixLineEnds(ShownDropText(text))); }

}  // namespace zandrel

namespace zandrel {

// Renders the site at once, so the later question needs only the three kept strings. A second call
// before the question replaces the first site.
void CliHost::ShowVariantSite(const VariantSite& site) {
  site_variant_.assign(site.variant);
  site_replacement_.assign(site.replacement);
  site_text_ = VariantSiteText(site, colour_ ? SiteMarking::kColour : SiteMarking::kCaret);
}

void CliHost::Say(std::string_view line) { SayShown(EscapeControlBytes(line)); }

void CliHost::SayShown(std::string_view line) {
  ClearProgress();
  std::fflush(out_);
  Put(err_, cli_text::kNoticePrefix);
  Put(err_, line);
  Put(err_, "\n");
  std::fflush(err_);
}

void CliHost::ReportFailure(const Status& failure) { Say(failure.ToString()); }

void CliHost::LeftOut(const std::string& path, LeftOutReason reason, std::string_view detail) {
  // For an exclusion `detail` is the pattern that matched, and one that exclude_ does not know
  // counts as kGitignore. Without rules the general tally takes it.
  if (reason == LeftOutReason::kExcluded && exclude_ != nullptr) {
    // The patterns the walk read from .gitignore files live in its own copy of the rules.
    left_out_.AddExcluded(exclude_->KindOf(detail).value_or(ExcludeKind::kGitignore));
  } else {
    left_out_.Add(reason, detail);
  }
  // plan_ is empty unless SetPlan gave one, and calling an empty std::function throws.
  if (plan_) {
    plan_(EscapeControlBytes(
        FormatText(cli_text::kWouldSkip, {path, DescribeLeftOut(reason, detail)})));
  }
}

void CliHost::StaleTemporariesRemoved(const std::string& folder, std::size_t count) {
  Say(FormatText(cli_text::kStaleRemoved, {std::to_string(count), folder}));
}

void CliHost::MirrorExists(const std::string& folder) {
  Say(FormatText(cli_text::kMirrorOverwritten, {folder}));
}

}  // namespace zandrel
