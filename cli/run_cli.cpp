#include "cli/run_cli.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_host.h"
#include "cli/lexical_path.h"
#include "cli/messages.h"
#include "drop/drop_files.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_settings_store.h"
#include "platform/posix/settings_location.h"
#include "platform/preview_file_system.h"
#include "settings/file_types.h"
#include "settings/settings_file.h"

namespace zandrel {
namespace {

constexpr int kUsageError = 2;
constexpr int kFailed = 1;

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
    "  --settings FILE  take the file-type table from FILE instead of the settings file,\n"
    "                   $XDG_CONFIG_HOME/zandrel/Zandrel.ini (~/.config/zandrel/Zandrel.ini);\n"
    "                   a missing file gives the built-in table; nothing is ever written to it\n"
    "  --dry-run        change nothing: print each change the run would make\n"
    "                   (would create, would write, would copy, would delete)\n"
    "  --list-types     print the file-type table: name, a tab, flags\n"
    "  --help, --version\n";

int UsageError(std::FILE* err, std::string_view message) {
  std::fprintf(err, "%.*s: %.*s\n%.*s", static_cast<int>(cli_text::kProgram.size()),
               cli_text::kProgram.data(), static_cast<int>(message.size()), message.data(),
               static_cast<int>(cli_text::kUsage.size()), cli_text::kUsage.data());
  return kUsageError;
}

// The current folder; nullopt when the system cannot tell it (it was removed, say).
std::optional<std::string> CurrentFolder() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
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
  const PosixSettingsStore store(location);
  if (store.read_status() == ReadStatus::kFailed) {
    std::fprintf(
        err, "%.*s%.*s %s: %s\n", static_cast<int>(cli_text::kNoticePrefix.size()),
        cli_text::kNoticePrefix.data(), static_cast<int>(cli_text::kUnreadableSettings.size()),
        cli_text::kUnreadableSettings.data(), location.c_str(), std::strerror(store.read_error()));
    return std::nullopt;
  }
  return LoadSettings(store).file_types;
}

// `status`, unless what was printed on `out` did not all get there: then 1, with the reason.
int Finished(int status, std::FILE* out, std::FILE* err) {
  if (std::fflush(out) == 0 && !std::ferror(out)) return status;
  std::fprintf(err, "%.*s%.*s: %s\n", static_cast<int>(cli_text::kNoticePrefix.size()),
               cli_text::kNoticePrefix.data(), static_cast<int>(cli_text::kOutputLost.size()),
               cli_text::kOutputLost.data(), std::strerror(errno));
  return kFailed;
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err) {
  PosixFileSystem posix;
  return RunCli(argc, argv, posix, in, out, err);
}

int RunCli(int argc, const char* const* argv, FileSystem& system, std::FILE* in, std::FILE* out,
           std::FILE* err) {
  CLI::App app;
  app.set_help_flag();
  std::string from, to, answer = "ask", settings;
  std::vector<std::string> paths;
  bool help = false, version = false, list_types = false, dry_run = false;
  CLI::Option* from_option = app.add_option("--from", from);
  CLI::Option* to_option = app.add_option("--to", to);
  CLI::Option* answer_option = app.add_option("--answer", answer);
  CLI::Option* settings_option = app.add_option("--settings", settings);
  CLI::Option* dry_run_option = app.add_flag("--dry-run", dry_run);
  app.add_flag("--list-types", list_types);
  app.add_flag("-h,--help", help);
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
    return Finished(0, out, err);
  }
  if (version) {
    std::fprintf(out, "%.*s\n", static_cast<int>(cli_text::kVersion.size()),
                 cli_text::kVersion.data());
    return Finished(0, out, err);
  }
  static const std::map<std::string, AnswerMode> kModes = {{"ask", AnswerMode::kAsk},
                                                           {"all", AnswerMode::kAll},
                                                           {"convert", AnswerMode::kConvert},
                                                           {"skip", AnswerMode::kSkip},
                                                           {"cancel", AnswerMode::kCancel}};
  const auto mode = kModes.find(answer);
  if (mode == kModes.end())
    return UsageError(err, "--answer takes ask, all, convert, skip or cancel");

  if (settings_option->count() && settings.empty()) {
    return UsageError(err, "--settings takes a file name");
  }
  if (list_types) {
    if (from_option->count() || to_option->count() || answer_option->count() ||
        dry_run_option->count() || !paths.empty()) {
      return UsageError(err, "--list-types takes no FROM, TO, MODE, --dry-run or PATH");
    }
  } else {
    if (!from_option->count() || !to_option->count())
      return UsageError(err, "--from and --to are required");
    if (paths.empty()) return UsageError(err, "no PATH given");
    for (const std::string& path : paths) {
      if (path.empty()) return UsageError(err, "an empty PATH names no file");
    }
  }

  const std::optional<FileTypeTable> loaded = LoadFileTypes(settings, err);
  if (!loaded) return kFailed;
  const FileTypeTable& table = *loaded;
  if (list_types) {
    for (int i = 0; i < table.count; ++i) {
      const FileTypeEntry& entry = table.entries[i];
      std::fwrite(entry.name, 1, strnlen(entry.name, sizeof entry.name), out);
      std::fprintf(out, "\t%d\n", static_cast<int>(entry.flags));
    }
    return Finished(0, out, err);
  }

  const bool relative = std::any_of(paths.begin(), paths.end(),
                                    [](const std::string& path) { return path[0] != '/'; });
  const std::optional<std::string> current = relative ? CurrentFolder() : std::string("/");
  if (!current) {
    std::fprintf(err, "%.*s%.*s: %s\n", static_cast<int>(cli_text::kNoticePrefix.size()),
                 cli_text::kNoticePrefix.data(),
                 static_cast<int>(cli_text::kNoCurrentFolder.size()),
                 cli_text::kNoCurrentFolder.data(), std::strerror(errno));
    return kFailed;
  }
  for (std::string& path : paths) path = AbsoluteNormalPath(path, *current);
  const FileTypeSnapshot snapshot = TakeSnapshot(table);
  CliHost host(from, to, mode->second, in, out, err);
  DropFields fields;
  // A preview reads the real files and prints, instead of making, every change, after the log
  // written so far.
  PreviewFileSystem preview(
      system,
      [&](std::string_view change) {
        host.ShowFields(fields);
        std::fwrite(change.data(), 1, change.size(), out);
        std::fputc('\n', out);
      },
      std::set<std::string>(paths.begin(), paths.end()));
  FileSystem& fs = dry_run ? static_cast<FileSystem&>(preview) : system;
  OnDropFiles(DropContext{fs, host, snapshot}, fields, paths);
  return Finished(ExitStatusOf(fields.result_log), out, err);
}

}  // namespace zandrel
