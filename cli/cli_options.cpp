/*
 * Turns the command line into checked CliOptions or one usage message. CLI11 splits the arguments
 * and stores them through the references AddOptions binds; values with rules of their own land in
 * RawValues first, and CheckValues converts them. ParseCli then tests what must hold between
 * options, and the order of these steps decides which of several errors is reported.
 * LanguageOfArguments scans the raw arguments by itself, without CLI11, and so can give a language
 * even for a line that ParseCli rejects.
 */
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <map>
#include <optional>

#include "cli/messages.h"
#include "engine/format_text.h"

namespace zandrel {
namespace {

// The values that are parsed further once CLI11 has read the line.
struct RawValues {
  // These defaults go through the same tables as given values, so they must be names found there.
  std::string answer = "ask";
  std::string unlisted = "skip";
  std::string jobs;
  std::string code_page;
  std::string lang;
  bool help = false, version = false, list_types = false;
};

// An option that takes one value per occurrence: the next argument is a PATH, never a second
// value.
void OneValueEach(CLI::Option* option) {
  // With `--exclude a src --exclude b` the patterns are a and b, and src is a PATH.
  option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->expected(1)
      ->allow_extra_args(false);
}

// Declares every option of zandrel-cli on `app`, bound to `options` and `raw`.
void AddOptions(CLI::App& app, CliOptions& options, RawValues& raw) {
  // Removes CLI11's own help flag, which would end parsing with an exception and clash with the -h
  // declared below.
  app.set_help_flag();
  // "/src/MyApp" is a path on every system, never a Windows-style "/option".
  app.allow_windows_style_options(false);
  app.add_option("--from", options.from);
  app.add_option("--to", options.to);
  app.add_option("--answer", raw.answer);
  app.add_option("--settings", options.settings);
  app.add_flag("-n,--dry-run", options.dry_run);
  app.add_option("--unlisted", raw.unlisted);
  OneValueEach(app.add_option("--exclude", options.exclude));
  OneValueEach(app.add_option("--exclude-from", options.exclude_from));
  app.add_flag("--exclude-vcs", options.exclude_vcs);
  app.add_flag("--include-vcs", options.include_vcs);
  app.add_flag("--exclude-build", options.exclude_build);
  app.add_flag("--gitignore", options.gitignore);
  app.add_flag("--remove-partial", options.remove_partial);
  app.add_flag("--forms", options.forms);
  app.add_flag("--title-case", options.title_case);
  app.add_option("-j,--jobs", raw.jobs);
  app.add_option("--code-page", raw.code_page);
  app.add_option("--lang", raw.lang);
  app.add_flag("--list-types", raw.list_types);
  app.add_flag("-h,--help", raw.help);
  app.add_flag("-V,--version", raw.version);
  app.add_option("PATH", options.paths);
}

// Counts occurrences, so an option with an empty value still counts as given. CLI11 throws on a
// name that was never declared.
bool Given(const CLI::App& app, const std::string& name) { return app.count(name) > 0; }

// The value of `text` in `table`, or nullopt.
template <typename Value>
std::optional<Value> Lookup(const std::map<std::string, Value>& table, const std::string& text) {
  const auto found = table.find(text);
  if (found == table.end()) return std::nullopt;
  return found->second;
}

// The usage error of the first value that breaks its option's rule; empty when all keep them.
std::string CheckValues(const CLI::App& app, const RawValues& raw, CliOptions& options) {
  static const std::map<std::string, AnswerMode> kModes = {{"ask", AnswerMode::kAsk},
                                                           {"all", AnswerMode::kAll},
                                                           {"convert", AnswerMode::kConvert},
                                                           {"skip", AnswerMode::kSkip},
                                                           {"cancel", AnswerMode::kCancel}};
  static const std::map<std::string, UnlistedRule> kRules = {
      {"skip", UnlistedRule::kSkip}, {"copy", UnlistedRule::kCopy}, {"text", UnlistedRule::kText}};
  // `options` is filled as the checks go; after an error it is half set, and ParseCli returns
  // fresh options instead.
  const std::optional<AnswerMode> mode = Lookup(kModes, raw.answer);
  if (!mode) return std::string(cli_text::kBadAnswer);
  options.answer = *mode;
  const std::optional<UnlistedRule> rule = Lookup(kRules, raw.unlisted);
  if (!rule) return std::string(cli_text::kBadUnlisted);
  options.unlisted = *rule;
  for (const std::string& pattern : options.exclude) {
    // A throwaway rule set tests whether Add takes the pattern; the text itself stays in
    // options.exclude.
    if (ExcludeRules check; !check.Add(pattern)) {
      return std::string(cli_text::kBadExclude);
    }
  }
  if (options.include_vcs && options.exclude_vcs) {
    return std::string(cli_text::kVcsBoth);
  }
  if (Given(app, "--settings") && options.settings.empty())
    return std::string(cli_text::kEmptySettings);
  for (const std::string& file : options.exclude_from) {
    if (file.empty()) return std::string(cli_text::kEmptyExcludeFrom);
  }
  if (Given(app, "--jobs")) {
    int count = 0;
    const char* end = raw.jobs.data() + raw.jobs.size();
    const auto [stop, error] = std::from_chars(raw.jobs.data(), end, count);
    // from_chars takes no leading blank or plus sign. "4x" stops before the end, an empty text or
    // an overflow sets the error, and "-2" parses but is below 1.
    if (error != std::errc() || stop != end || count < 1 || count > kMaxJobs) {
      return FormatText(cli_text::kBadJobs, {std::to_string(kMaxJobs)});
    }
    options.jobs = count;
  }
  if (Given(app, "--lang")) {
    options.language = ParseLanguageName(raw.lang);
    if (!options.language) return std::string(cli_text::kBadLang);
  }
  if (Given(app, "--code-page")) {
    const std::optional<LegacyText> legacy = ParseLegacyText(raw.code_page);
    if (!legacy) {
      return std::string(cli_text::kBadCodePage);
    }
    options.legacy = *legacy;
  }
  return {};
}

// True when anything but --settings and --list-types itself was given.
bool MoreThanTheTable(const CLI::App& app) {
  // Goes through the declared options, PATH included, so an option added later is refused beside
  // --list-types without a change here.
  for (const CLI::Option* option : app.get_options()) {
    if (option->check_name("--settings") || option->check_name("--list-types")) continue;
    if (option->count() > 0) return true;
  }
  return false;
}

CliParse Usage(std::string message) { return {{}, std::move(message)}; }

}  // namespace

std::optional<Language> LanguageOfArguments(int argc, const char* const* argv) {
  std::optional<Language> chosen;
  constexpr std::string_view kJoined = "--lang=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    std::string_view value;
    if (argument == "--lang" && i + 1 < argc) {
      // Stepping over the value keeps it from being read as an argument of its own, even when it
      // is "--".
      value = argv[++i];
    } else if (argument.starts_with(kJoined)) {
      value = argument.substr(kJoined.size());
    } else {
      continue;
    }
    // The last known name wins; an unknown one leaves the earlier choice standing.
    if (const std::optional<Language> language = ParseLanguageName(value)) chosen = language;
  }
  return chosen;
}

CliParse ParseCli(int argc, const char* const* argv) {
  CLI::App app;
  CliOptions options;
  RawValues raw;
  AddOptions(app, options, raw);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return Usage(e.what());
  }
  // Comes before the checks, so `--help --answer nonsense` still gives help. With both flags, help
  // wins.
  if (raw.help || raw.version) {
    options.action = raw.help ? CliAction::kHelp : CliAction::kVersion;
    return {options, {}};
  }
  if (std::string error = CheckValues(app, raw, options); !error.empty()) {
    return Usage(std::move(error));
  }
  // The table needs neither --from nor --to, so this comes before they are required. It comes
  // after the value checks, so a bad --answer is reported even here.
  if (raw.list_types) {
    if (MoreThanTheTable(app)) return Usage(std::string(cli_text::kListTypesAlone));
    options.action = CliAction::kListTypes;
    return {options, {}};
  }
  if (!Given(app, "--from") || !Given(app, "--to")) {
    return Usage(std::string(cli_text::kFromToRequired));
  }
  if (options.from.empty() || options.to.empty()) return Usage(std::string(cli_text::kFromToEmpty));
  if (options.paths.empty()) return Usage(std::string(cli_text::kNoPath));
  // An empty path easily comes from a quoted shell variable that is not set.
  for (const std::string& path : options.paths) {
    if (path.empty()) return Usage(std::string(cli_text::kEmptyPath));
  }
  return {options, {}};
}

}  // namespace zandrel
