#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <map>

namespace zandrel {
namespace {

CliParse Usage(std::string message) { return {{}, std::move(message)}; }

}  // namespace

CliParse ParseCli(int argc, const char* const* argv) {
  CLI::App app;
  app.set_help_flag();
  CliOptions options;
  std::string answer = "ask";
  bool help = false, version = false, list_types = false;
  CLI::Option* from_option = app.add_option("--from", options.from);
  CLI::Option* to_option = app.add_option("--to", options.to);
  CLI::Option* answer_option = app.add_option("--answer", answer);
  CLI::Option* settings_option = app.add_option("--settings", options.settings);
  CLI::Option* dry_run_option = app.add_flag("--dry-run", options.dry_run);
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
  if (settings_option->count() && options.settings.empty()) {
    return Usage("--settings takes a file name");
  }
  if (list_types) {
    if (from_option->count() || to_option->count() || answer_option->count() ||
        dry_run_option->count() || !options.paths.empty()) {
      return Usage("--list-types takes no FROM, TO, MODE, --dry-run or PATH");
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
