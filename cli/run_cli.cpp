#include "cli/run_cli.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_host.h"
#include "cli/lexical_path.h"
#include "cli/messages.h"
#include "drop/drop_files.h"
#include "drop/messages.h"
#include "platform/posix/posix_file_system.h"
#include "settings/file_types.h"

namespace zandrel {
namespace {

constexpr int kUsageError = 2;

constexpr std::string_view kHelp =
    "Renames a project: replaces FROM by TO, case-aware, in the names and contents of the given\n"
    "files and folders. A file gets a converted copy \"$\" + its name beside it; the first folder\n"
    "is mirrored into a converted sibling tree. The log goes to stdout, notices and questions to\n"
    "stderr.\n"
    "\n"
    "  --from FROM      the text to replace (bytes, as typed)\n"
    "  --to TO          its replacement\n"
    "  --answer MODE    how mixed-case spellings are decided: ask (default), all, convert, skip\n"
    "                   or cancel\n"
    "  --settings FILE  take the file-type table from FILE\n"
    "  --list-types     print the file-type table: name, a tab, flags\n"
    "  --help, --version\n";

int UsageError(std::FILE* err, std::string_view message) {
  std::fprintf(err, "%.*s: %.*s\n%.*s", static_cast<int>(cli_text::kProgram.size()),
               cli_text::kProgram.data(), static_cast<int>(message.size()), message.data(),
               static_cast<int>(cli_text::kUsage.size()), cli_text::kUsage.data());
  return kUsageError;
}

std::string CurrentFolder() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err) {
  CLI::App app;
  app.set_help_flag();
  std::string from, to, answer = "ask", settings;
  std::vector<std::string> paths;
  bool help = false, version = false, list_types = false;
  CLI::Option* from_option = app.add_option("--from", from);
  CLI::Option* to_option = app.add_option("--to", to);
  CLI::Option* answer_option = app.add_option("--answer", answer);
  app.add_option("--settings", settings);
  app.add_flag("--list-types", list_types);
  app.add_flag("--help", help);
  app.add_flag("--version", version);
  app.add_option("PATH", paths);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return UsageError(err, e.what());
  }
  if (help) {
    std::fprintf(out, "%.*s\n%.*s", static_cast<int>(cli_text::kUsage.size()),
                 cli_text::kUsage.data(), static_cast<int>(kHelp.size()), kHelp.data());
    return 0;
  }
  if (version) {
    std::fprintf(out, "%.*s\n", static_cast<int>(cli_text::kVersion.size()),
                 cli_text::kVersion.data());
    return 0;
  }
  static const std::map<std::string, AnswerMode> kModes = {
      {"ask", AnswerMode::kAsk},         {"all", AnswerMode::kAll},
      {"convert", AnswerMode::kConvert}, {"skip", AnswerMode::kSkip},
      {"cancel", AnswerMode::kCancel}};
  const auto mode = kModes.find(answer);
  if (mode == kModes.end()) return UsageError(err, "--answer takes ask, all, convert, skip or cancel");

  FileTypeTable table;
  SetDefaultFileTypes(table);
  if (list_types) {
    if (from_option->count() || to_option->count() || answer_option->count() || !paths.empty()) {
      return UsageError(err, "--list-types takes no FROM, TO, MODE or PATH");
    }
    for (int i = 0; i < table.count; ++i) {
      std::fprintf(out, "%s\t%d\n", table.entries[i].name, table.entries[i].flags);
    }
    return 0;
  }
  if (!from_option->count() || !to_option->count()) return UsageError(err, "--from and --to are required");
  if (paths.empty()) return UsageError(err, "no PATH given");

  const std::string current = CurrentFolder();
  for (std::string& path : paths) path = AbsoluteNormalPath(path, current);
  PosixFileSystem fs;
  const FileTypeSnapshot snapshot = TakeSnapshot(table);
  CliHost host(from, to, mode->second, in, out, err);
  DropFields fields;
  OnDropFiles(DropContext{fs, host, snapshot}, fields, paths);
  const std::string_view log = fields.result_log;
  return log.size() >= drop_text::kClosingDone.size() &&
                 log.substr(log.size() - drop_text::kClosingDone.size()) == drop_text::kClosingDone
             ? 0
             : 1;
}

}  // namespace zandrel
