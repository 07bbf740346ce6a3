#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel::ui {

// What the desktop program's command line asks for.
enum class DesktopAction {
  kRun,            // open the window, dropping `paths` first
  kHelp,           // --help or -h
  kVersion,        // --version
  kUnknownOption,  // an option the program does not know
};

// What an option that is none of the program's own does to the reading.
enum class OtherOptions {
  kRefused,     // it ends the reading as kUnknownOption
  kPassedOver,  // it is left alone (the backend's, not yet taken off the command line)
};

// The desktop program's command line, read.
struct DesktopArguments {
  DesktopAction action = DesktopAction::kRun;
  std::vector<std::string> paths;  // kRun: the arguments that are no options, empty ones left out
  std::string option;              // kUnknownOption: the option
};

// Reads `arguments` in order after the first, the program's name: up to "--", one that starts
// with '-' and has more is an option; the first of --help, -h, --version and (by `others`) an
// unknown option decides, else the rest are the paths.
DesktopArguments ReadDesktopArguments(const std::vector<std::string_view>& arguments,
                                      OtherOptions others);

// Answers `read` when it asks for no window: the help or the version on `out` (0), the unknown
// option and the usage on `err` (2). The exit status.
int AnswerDesktopArguments(const DesktopArguments& read, std::FILE* out, std::FILE* err);

}  // namespace zandrel::ui
