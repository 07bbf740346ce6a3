#include "cli/run_cli.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_host.h"
#include "cli/cli_options.h"
#include "cli/form_summary.h"
#include "cli/messages.h"
#include "cli/named_files.h"
#include "cli/stop_signals.h"
#include "drop/drop_files.h"
#include "drop/encoding_report.h"
#include "drop/exclude_rules.h"
#include "drop/file_workers.h"
#include "drop/new_name.h"
#include "drop/remove_created.h"
#include "engine/format_text.h"
#include "platform/absolute_paths.h"
#include "platform/catalog.h"
#include "platform/default_platform.h"
#include "platform/escaped_text.h"
#include "platform/ini_settings_store.h"
#include "platform/preview_file_system.h"
#include "settings/file_types.h"
#include "settings/settings_file.h"
#include "zandrel_version.h"

namespace zandrel {
namespace {

// Wrong usage gives 2, while a well-formed command that cannot be carried out gives 1; scripts can
// tell the two apart.
constexpr int kUsageError = 2;
constexpr int kFailed = 1;

// The help's pieces for this system, AddBuildOutput's patterns wrapped as the other lines.
std::string HelpText() {
  std::string list;
  std::string line = "                  ";
  for (const char* pattern : BuildOutputPatterns()) {
    if (line.size() + 1 + std::strlen(pattern) > 92) {
      list += line + "\n";
      line = "                  ";
    }
    line += ' ';
    line += pattern;
  }
  list += line + "\n";
#ifdef _WIN32
  const std::string_view settings = cli_text::kHelpSettingsWindows;
  const std::string_view code_page = cli_text::kHelpCodePageWindows;
#else
  const std::string_view settings = cli_text::kHelpSettingsPosix;
  const std::string_view code_page = cli_text::kHelpCodePagePosix;
#endif
  std::string help(cli_text::kHelpHead);
  help += settings;
  help += cli_text::kHelpBeforeBuild;
  help += list;
  help += cli_text::kHelpAfterBuild;
  help += code_page;
  help += cli_text::kHelpTail;
  return help;
}

// Says on `err`, as GNU tools do: the program's prefix and `message` on one line, then where the
// help is.
int UsageError(std::FILE* err, std::string_view message) {
  std::string line(cli_text::kNoticePrefix);
  for (const char c : message) line += c == '\n' || c == '\r' ? ' ' : c;
  while (line.back() == ' ') line.pop_back();
  line += '\n';
  line += cli_text::kTryHelp;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), err);
  return kUsageError;
}

// Says on `err`: the program's prefix, `what`, then " " + `subject` unless it is empty, then
// ": " + `reason`, control bytes in the subject and the reason escaped.
void Warn(std::FILE* err, std::string_view what, std::string_view subject,
          std::string_view reason) {
  std::string line(cli_text::kNoticePrefix);
  line += what;
  if (!subject.empty()) {
    line += ' ';
    line += EscapeControlBytes(subject);
  }
  line += ": ";
  line += EscapeControlBytes(reason);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), err);
}

// The file-type table of the settings file at `path`, or of the user's settings file when `path`
// is empty; the built-in table when the file is missing. nullopt, with the reason on `err`, when
// the file exists but cannot be read.
std::optional<FileTypeTable> LoadFileTypes(const std::string& path, std::FILE* err) {
  std::string location = path;
  if (location.empty()) {
    std::optional<std::string> found = DefaultSettingsPath();
    if (!found) {
      FileTypeTable defaults;
      SetDefaultFileTypes(defaults);
      return defaults;
    }
    location = std::move(*found);
  }
  const OpenedSettings opened = OpenSettingsStore(location);
  if (!opened.read.ok()) {
    Warn(err, cli_text::kUnreadableSettings, location, opened.read.reason());
    return std::nullopt;
  }
  return LoadSettings(*opened.store).file_types;
}

// `status`, unless what was printed on `out` did not all get there: then 1, with the reason.
int Finished(int status, std::FILE* out, std::FILE* err) {
  if (std::fflush(out) == 0 && !std::ferror(out)) return status;
  Warn(err, cli_text::kOutputLost, {}, ErrnoReason(errno));
  return kFailed;
}

// Lists on stderr what a stopped folder batch created, the half-written file marked, or removes
// exactly that when `remove` (newest first, each only while it is still what the batch made).
void ReportStoppedBatch(const DropOutcome& outcome, bool remove, FileSystem& fs, CliHost& host) {
  auto marked = [&](const CreatedEntry& entry) {
    return entry.path + (entry.folder ? std::string(1, fs.Rules().separator) : "") +
           (!entry.folder && entry.path == outcome.partial ? std::string(cli_text::kHalfWrittenMark)
                                                           : "");
  };
  if (!outcome.partial.empty() && !outcome.partial_created) {
    host.Say(FormatText(cli_text::kHalfWrittenKept, {outcome.partial}));
  }
  if (!remove) {
    const std::vector<CreatedEntry> created = DistinctCreated(outcome.created);
    if (created.empty()) {
      host.Say(cli_text::kCreatedNothing);
      return;
    }
    host.Say(FormatText(cli_text::kCreatedList, {std::to_string(created.size())}));
    for (const CreatedEntry& entry : created) host.Say("  " + marked(entry));
    return;
  }
  const RemovalControl control{nullptr,
                               [&host](int done, int total) { host.RemovalProgress(done, total); }};
  const std::vector<RemovalStep> steps = RemoveCreated(fs, outcome.created, control);
  int removed = 0;
  for (const RemovalStep& step : steps) {
    switch (step.result) {
      case RemovalResult::kRemoved:
        host.Say(FormatText(cli_text::kRemovedOne, {marked(step.entry)}));
        ++removed;
        break;
      case RemovalResult::kKept:
        host.Say(FormatText(cli_text::kKeptChanged, {step.entry.path}));
        break;
      case RemovalResult::kFailed:
        host.ReportFailure(step.failure);
        break;
    }
  }
  host.Say(
      FormatText(cli_text::kRemovedCount, {std::to_string(removed), std::to_string(steps.size())}));
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err) {
  // The file system is owned here and passed on by reference, so it has to live until the inner
  // call returns.
  const std::unique_ptr<FileSystem> system = DefaultFileSystem();
  return RunCli(argc, argv, *system, in, out, err);
}

int RunCli(int argc, const char* const* argv, FileSystem& system, std::FILE* in, std::FILE* out,
           std::FILE* err) {
  if (const std::optional<Language> language = LanguageOfArguments(argc, argv)) {
    SetTextLanguage(*language);
  }
  const CliParse parsed = ParseCli(argc, argv);
  if (!parsed.usage_error.empty()) return UsageError(err, parsed.usage_error);
  // The drop refuses such names too; here they are the command line's fault.
  if (HoldsSeparator(parsed.options.from, system.Rules()) ||
      HoldsSeparator(parsed.options.to, system.Rules())) {
    return UsageError(err, cli_text::kFromToSeparator);
  }
  return RunCli(parsed.options, system, in, out, err);
}

namespace {

// Prints the help or the version on `out`.
int PrintAbout(CliAction action, std::FILE* out, std::FILE* err) {
  if (action == CliAction::kHelp) {
    const std::string help = HelpText();
    std::fprintf(out, "%.*s\n%s", static_cast<int>(cli_text::kUsage.size()),
                 cli_text::kUsage.data(), help.c_str());
  } else {
    std::fprintf(out, "%.*s %s\n", static_cast<int>(cli_text::kProgram.size()),
                 cli_text::kProgram.data(), kZandrelVersion);
  }
  return Finished(0, out, err);
}

// What the --exclude-from files gave: their patterns, in order, or the exit status of why not.
struct PatternFiles {
  std::vector<std::string> patterns;
  int failed = 0;  // 0, or the exit status, the reason told on `err`
};

// The patterns of the --exclude-from files; failed, with the reason on `err`, when one is missing
// or holds more than kMaxPatternsPerFile patterns (usage errors), cannot be read or is larger than
// a settings file may be (kFailed).
PatternFiles ReadPatternFiles(const CliOptions& options, std::FILE* err) {
  PatternFiles files;
  for (const std::string& file : options.exclude_from) {
    const NamedFileRead read = ReadNamedFile(file, kMaxSettingsFileSize);
    if (read.missing) {
      return {{},
              UsageError(err, std::string(cli_text::kNoPatternFile) + " " + file + ": " +
                                  ErrnoReason(ENOENT))};
    }
    if (!read.bytes) {
      Warn(err, cli_text::kUnreadablePatterns, file, read.reason);
      return {{}, kFailed};
    }
    std::vector<std::string> lines = PatternLines(*read.bytes, kMaxPatternsPerFile + 1);
    if (lines.size() > kMaxPatternsPerFile) {
      return {{},
              UsageError(err, FormatText(cli_text::kTooManyPatterns,
                                         {file, std::to_string(kMaxPatternsPerFile)}))};
    }
    for (std::string& line : lines) files.patterns.push_back(std::move(line));
  }
  return files;
}

// Prints the file-type table: a name, a tab and its flags a line.
int ListTypes(const FileTypeTable& table, std::FILE* out, std::FILE* err) {
  for (int i = 0; i < table.count; ++i) {
    const FileTypeEntry& entry = table.entries[i];
    std::fwrite(entry.name, 1, strnlen(entry.name, sizeof entry.name), out);
    std::fprintf(out, "\t%d\n", static_cast<int>(entry.flags));
  }
  return Finished(0, out, err);
}

// The PATHs made absolute; nullopt, with each reason on `err`, when the current folder is not
// known or a PATH names nothing (one too long for a drop is the drop's to refuse).
std::optional<std::vector<std::string>> DropPaths(const CliOptions& options, FileSystem& system,
                                                  std::FILE* err) {
  StatusOr<std::vector<std::string>> paths = AbsolutePaths(options.paths);
  if (!paths) {
    Warn(err, cli_text::kNoCurrentFolder, {}, paths.status().reason());
    return std::nullopt;
  }
  bool missing = false;
  for (std::size_t i = 0; i < paths->size(); ++i) {
    const std::string& path = (*paths)[i];
    if (path.size() > system.Rules().max_path || system.QueryEntry(path)) continue;
    Warn(err, cli_text::kCannotFind, options.paths[i], NotFoundReason());
    missing = true;
  }
  if (missing) return std::nullopt;
  return std::move(*paths);
}

// The drop's choices from the command line; the forms' counts go to `form_tally`.
DropOptions DropOptionsOf(const CliOptions& options, const std::vector<std::string>& file_patterns,
                          FormTally& form_tally) {
  DropOptions drop_options;
  drop_options.unlisted = options.unlisted;
  // Later patterns win: those typed on the command line over those of files.
  if (!options.include_vcs) AddVersionControlFolders(drop_options.exclude);
  if (options.exclude_build) AddBuildOutput(drop_options.exclude);
  for (const std::string& pattern : file_patterns) {
    drop_options.exclude.Add(pattern, ExcludeKind::kPatternFile);
  }
  for (const std::string& pattern : options.exclude) drop_options.exclude.Add(pattern);
  drop_options.gitignore = options.gitignore;
  drop_options.legacy = options.legacy;
  if (options.forms) drop_options.forms = {FormsRule::kSeparatorForms, &form_tally};
  if (options.title_case) drop_options.title = TitleCase::kReplaced;
  // A preview prints each change as it is made, and each file's forms are counted as it is
  // converted: one file at a time.
  drop_options.jobs = options.dry_run || options.forms ? 1
                      : options.jobs > 0               ? options.jobs
                                                       : DefaultJobs();
  return drop_options;
}

// Prints `line` and a line end on `out`.
void PrintLine(std::FILE* out, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
}

// One drop of `paths` (absolute, each naming something) with the table `table`.
int RunDrop(const CliOptions& options, const std::vector<std::string>& paths,
            const std::vector<std::string>& file_patterns, const FileTypeTable& table,
            FileSystem& system, std::FILE* in, std::FILE* out, std::FILE* err) {
  const FileTypeSnapshot snapshot = TakeSnapshot(table);
  CliHost host(options.from, options.to, options.answer, in, out, err);
  FormTally form_tally;
  DropOptions drop_options = DropOptionsOf(options, file_patterns, form_tally);
  host.SetExcludeRules(&drop_options.exclude);
  // A preview reads the real files and prints, instead of making, every change, after the log
  // written so far.
  PreviewFileSystem preview(
      system, [&](std::string_view change) { PrintLine(out, change); },
      std::set<std::string>(paths.begin(), paths.end()));
  FileSystem& fs = options.dry_run ? static_cast<FileSystem&>(preview) : system;
  if (options.dry_run) host.SetPlan([&](std::string_view line) { PrintLine(out, line); });
  // An interrupt, a termination request or a hang-up stops the drop at the next file, or at the
  // question it waits at, as a cancel does; the run then ends with the signal's status.
  std::atomic<bool> stop{false};
  const StopSignals signals(stop);
  host.SetStop(&stop);
  DropFields fields;
  const DropOutcome outcome =
      OnDropFiles(DropContext{fs, host, snapshot, &drop_options, &stop}, fields, paths);
  if (const std::string summary = host.left_out().Summary(); !summary.empty()) host.Say(summary);
  if (const std::string read_as = EncodingReport(outcome.encodings); !read_as.empty()) {
    host.Say(read_as);
  }
  if (outcome.replaced > 0) {
    host.Say(FormatText(cli_text::kReplacedLine,
                        {std::to_string(outcome.replaced),
                         std::to_string(outcome.mirror_files - outcome.replaced)}));
  }
  if (options.forms && outcome.end != DropEnd::kRefused) {
    const std::vector<NameForm> forms =
        NameFormsOf(options.to, options.from, FormsRule::kSeparatorForms, fs.Rules().code_page);
    for (const std::string& line : FormSummaryLines(forms, form_tally)) host.Say(line);
  }
  if (outcome.folder_batch && outcome.end != DropEnd::kFinished) {
    ReportStoppedBatch(outcome, options.remove_partial, fs, host);
  }
  const int signalled = signals.ExitStatus();
  return Finished(signalled != 0 ? signalled : ExitStatusOf(outcome), out, err);
}

}  // namespace

int RunCli(const CliOptions& options, FileSystem& system, std::FILE* in, std::FILE* out,
           std::FILE* err) {
  if (options.language) SetTextLanguage(*options.language);
  if (options.action == CliAction::kHelp || options.action == CliAction::kVersion) {
    return PrintAbout(options.action, out, err);
  }
  // A file named on the command line must be there: a typo never falls back silently.
  if (!options.settings.empty() && NamesNothing(options.settings)) {
    return UsageError(err, std::string(cli_text::kNoSettingsFile) + " " +
                               EscapeControlBytes(options.settings) + ": " + ErrnoReason(ENOENT));
  }
  const PatternFiles file_patterns = ReadPatternFiles(options, err);
  if (file_patterns.failed != 0) return file_patterns.failed;
  const std::optional<FileTypeTable> table = LoadFileTypes(options.settings, err);
  if (!table) return kFailed;
  if (options.action == CliAction::kListTypes) return ListTypes(*table, out, err);
  const std::optional<std::vector<std::string>> paths = DropPaths(options, system, err);
  if (!paths) return kFailed;
  return RunDrop(options, *paths, file_patterns.patterns, *table, system, in, out, err);
}

}  // namespace zandrel
