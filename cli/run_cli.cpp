#include "cli/run_cli.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_host.h"
#include "cli/cli_options.h"
#include "cli/lexical_path.h"
#include "cli/messages.h"
#include "drop/drop_files.h"
#include "platform/default_platform.h"
#include "platform/preview_file_system.h"
#include "settings/file_types.h"
#include "settings/settings_file.h"
#include "zandrel_version.h"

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
  const OpenedSettings opened = OpenSettingsStore(location);
  if (!opened.read.ok()) {
    std::fprintf(
        err, "%.*s%.*s %s: %s\n", static_cast<int>(cli_text::kNoticePrefix.size()),
        cli_text::kNoticePrefix.data(), static_cast<int>(cli_text::kUnreadableSettings.size()),
        cli_text::kUnreadableSettings.data(), location.c_str(), opened.read.reason().c_str());
    return std::nullopt;
  }
  return LoadSettings(*opened.store).file_types;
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
  const std::unique_ptr<FileSystem> system = DefaultFileSystem();
  return RunCli(argc, argv, *system, in, out, err);
}

int RunCli(int argc, const char* const* argv, FileSystem& system, std::FILE* in, std::FILE* out,
           std::FILE* err) {
  const CliParse parsed = ParseCli(argc, argv);
  if (!parsed.usage_error.empty()) return UsageError(err, parsed.usage_error);
  return RunCli(parsed.options, system, in, out, err);
}

int RunCli(const CliOptions& options, FileSystem& system, std::FILE* in, std::FILE* out,
           std::FILE* err) {
  switch (options.action) {
    case CliAction::kHelp:
      std::fprintf(out, "%.*s\n%.*s", static_cast<int>(cli_text::kUsage.size()),
                   cli_text::kUsage.data(), static_cast<int>(kHelp.size()), kHelp.data());
      return Finished(0, out, err);
    case CliAction::kVersion:
      std::fprintf(out, "%.*s %s\n", static_cast<int>(cli_text::kProgram.size()),
                   cli_text::kProgram.data(), kZandrelVersion);
      return Finished(0, out, err);
    case CliAction::kListTypes:
    case CliAction::kDrop:
      break;
  }
  const std::optional<FileTypeTable> loaded = LoadFileTypes(options.settings, err);
  if (!loaded) return kFailed;
  const FileTypeTable& table = *loaded;
  if (options.action == CliAction::kListTypes) {
    for (int i = 0; i < table.count; ++i) {
      const FileTypeEntry& entry = table.entries[i];
      std::fwrite(entry.name, 1, strnlen(entry.name, sizeof entry.name), out);
      std::fprintf(out, "\t%d\n", static_cast<int>(entry.flags));
    }
    return Finished(0, out, err);
  }

  std::vector<std::string> paths = options.paths;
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
  CliHost host(options.from, options.to, options.answer, in, out, err);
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
  FileSystem& fs = options.dry_run ? static_cast<FileSystem&>(preview) : system;
  const DropOutcome outcome = OnDropFiles(DropContext{fs, host, snapshot}, fields, paths);
  return Finished(ExitStatusOf(outcome), out, err);
}

}  // namespace zandrel
