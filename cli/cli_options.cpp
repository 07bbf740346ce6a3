#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <map>

namespace zandrel {
namespace {

CliParse Usage(std::string message) { return {{}, std::move(message)}; }

}  // namespace

CliParse ParseCli(int argc, const char* const* argv) {
  CLI::App app;
  app.set_help_flag();
  // "/src/MyApp" is a path on every system, never a Windows-style "/option".
  app.allow_windows_style_options(false);
  CliOptions options;
  std::string answer = "ask";
  bool help = false, version = false, list_types = false;
  CLI::Option* from_option = app.add_option("--from", options.from);
  CLI::Option* to_option = app.add_option("--to", options.to);
  CLI::Option* answer_option = app.add_option("--answer", answer);
  CLI::Option* settings_option = app.add_option("--settings", options.settings);
  CLI::Option* dry_run_option = app.add_flag("--dry-run", options.dry_run);
  std::string unlisted = "skip";
  CLI::Option* unlisted_option = app.add_option("--unlisted", unlisted);
  CLI::Option* exclude_option = app.add_option("--exclude", options.exclude);
  // One value per occurrence: the next argument is a PATH, never a second pattern.
  exclude_option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->expected(1)
      ->allow_extra_args(false);
  CLI::Option* exclude_from_option = app.add_option("--exclude-from", options.exclude_from);
  exclude_from_option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->expected(1)
      ->allow_extra_args(false);
  CLI::Option* vcs_option = app.add_flag("--exclude-vcs", options.exclude_vcs);
  CLI::Option* build_option = app.add_flag("--exclude-build", options.exclude_build);
  CLI::Option* gitignore_option = app.add_flag("--gitignore", options.gitignore);
  CLI::Option* remove_option = app.add_flag("--remove-partial", options.remove_partial);
  CLI::Option* forms_option = app.add_flag("--forms", options.forms);
  std::string jobs;
  CLI::Option* jobs_option = app.add_option("--jobs", jobs);
  app.add_flag("--list-types", list_types);
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  app.add_option("PATH", options.paths);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return Usage(e.what());
  }
  if (help) {
    options.action = CliAction::kHelp;
    return {options, {}};
  }
  if (version) {
    options.action = CliAction::kVersion;
    return {options, {}};
  }
  static const std::map<std::string, AnswerMode> kModes = {{"ask", AnswerMode::kAsk},
                                                           {"all", AnswerMode::kAll},
                                                           {"convert", AnswerMode::kConvert},
                                                           {"skip", AnswerMode::kSkip},
                                                           {"cancel", AnswerMode::kCancel}};
  const auto mode = kModes.find(answer);
  if (mode == kModes.end()) return Usage("--answer takes ask, all, convert, skip or cancel");
  options.answer = mode->second;
  static const std::map<std::string, UnlistedRule> kRules = {
      {"skip", UnlistedRule::kSkip}, {"copy", UnlistedRule::kCopy}, {"text", UnlistedRule::kText}};
  const auto rule = kRules.find(unlisted);
  if (rule == kRules.end()) return Usage("--unlisted takes skip, copy or text");
  options.unlisted = rule->second;
  for (const std::string& pattern : options.exclude) {
    ExcludeRules check;
    if (!check.Add(pattern)) return Usage("--exclude takes a pattern that names a path");
  }
  if (settings_option->count() && options.settings.empty()) {
    return Usage("--settings takes a file name");
  }
  for (const std::string& file : options.exclude_from) {
    if (file.empty()) return Usage("--exclude-from takes a file name");
  }
  if (jobs_option->count()) {
    int count = 0;
    const auto [end, error] = std::from_chars(jobs.data(), jobs.data() + jobs.size(), count);
    if (error != std::errc() || end != jobs.data() + jobs.size() || count < 1 || count > kMaxJobs) {
      return Usage("--jobs takes a number from 1 to " + std::to_string(kMaxJobs));
    }
    options.jobs = count;
  }
  if (list_types) {
    if (from_option->count() || to_option->count() || answer_option->count() ||
        dry_run_option->count() || unlisted_option->count() || exclude_option->count() ||
        exclude_from_option->count() || vcs_option->count() || build_option->count() ||
        gitignore_option->count() || remove_option->count() || forms_option->count() ||
        jobs_option->count() ||
        !options.paths.empty()) {
      return Usage("--list-types takes only --settings");
    }
    options.action = CliAction::kListTypes;
    return {options, {}};
  }
  if (!from_option->count() || !to_option->count()) return Usage("--from and --to are required");
  if (options.paths.empty()) return Usage("no PATH given");
  for (const std::string& path : options.paths) {
    if (path.empty()) return Usage("an empty PATH names no file");
  }
  return {options, {}};
}

}  // namespace zandrel
