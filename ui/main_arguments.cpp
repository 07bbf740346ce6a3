#include "ui/main_arguments.h"

#include "engine/format_text.h"
#include "ui/messages.h"
#include "zandrel_version.h"

namespace zandrel::ui {
namespace {

void Put(std::FILE* f, std::string_view text) { std::fwrite(text.data(), 1, text.size(), f); }

}  // namespace

DesktopArguments ReadDesktopArguments(const std::vector<std::string_view>& arguments,
                                      OtherOptions others) {
  DesktopArguments read;
  bool options = true;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view arg = arguments[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      return {DesktopAction::kHelp, {}, {}};
    } else if (options && arg == "--version") {
      return {DesktopAction::kVersion, {}, {}};
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      if (others == OtherOptions::kRefused) {
        return {DesktopAction::kUnknownOption, {}, std::string(arg)};
      }
    } else if (!arg.empty()) {
      read.paths.emplace_back(arg);
    }
  }
  return read;
}

int AnswerDesktopArguments(const DesktopArguments& read, std::FILE* out, std::FILE* err) {
  switch (read.action) {
    case DesktopAction::kHelp:
      Put(out, ui_text::kUsage);
      Put(out, "\n");
      Put(out, ui_text::kHelp);
      return 0;
    case DesktopAction::kVersion:
      std::fprintf(out, "zandrel %s\n", kZandrelVersion);
      return 0;
    case DesktopAction::kUnknownOption:
      Put(err, "zandrel: " + FormatText(ui_text::kUnknownOption, {read.option}) + "\n");
      Put(err, ui_text::kUsage);
      return 2;
    case DesktopAction::kRun:
      break;
  }
  return 0;
}

}  // namespace zandrel::ui
