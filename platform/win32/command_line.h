#pragma once

#include <string>
#include <vector>

namespace zandrel {

// What became of a wide command line spelled in a code page.
enum class CommandLineRead {
  kRead,         // every argument has its bytes
  kUnreadable,   // the system could not split the command line
  kUnspellable,  // an argument has no exact spelling in the code page
};

// A wide command line as byte strings of a code page.
struct CommandLineArguments {
  CommandLineRead read = CommandLineRead::kRead;
  std::vector<std::string> arguments;  // kRead: every argument, the program's name first
  std::string shown;  // kUnspellable: the first such argument, as ShownBytesOf shows it
};

// The arguments of `command_line` (as GetCommandLineW gives it), split as CommandLineToArgvW
// splits them, each spelled in `code_page` exactly or not at all: a character without a spelling
// makes the whole line kUnspellable, never a guess.
CommandLineArguments ArgumentsOf(const wchar_t* command_line, unsigned code_page);

}  // namespace zandrel
