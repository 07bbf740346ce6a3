#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/messages.h"
#include "cli/run_cli.h"
#include "engine/format_text.h"
#include "platform/catalog.h"
#include "platform/win32/command_line.h"
#include "platform/win32/wide_text.h"

namespace {

// A usage error of the command line itself, on one line of stderr.
void Say(std::string_view text) {
  const std::string line = std::string(zandrel::cli_text::kNoticePrefix) + std::string(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

// zandrel-cli on Windows: the arguments are taken from the wide command line and spelled in the
// system code page; one that the code page cannot spell is a usage error, never a guess.
int main() {
  // The log and the answers are bytes: no "\r" added, no end of input at 0x1A.
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  // The texts follow the user's language unless --lang names another.
  zandrel::SetTextLanguage(zandrel::UserLanguage());
  const unsigned code_page = zandrel::SystemCodePage();
  const zandrel::CommandLineArguments line = zandrel::ArgumentsOf(::GetCommandLineW(), code_page);
  if (line.read == zandrel::CommandLineRead::kUnreadable) {
    Say(zandrel::cli_text::kCommandLineUnreadable);
    return 2;
  }
  if (line.read == zandrel::CommandLineRead::kUnspellable) {
    Say(zandrel::FormatText(zandrel::cli_text::kArgumentUnspellable,
                            {line.shown, std::to_string(code_page)}));
    return 2;
  }
  std::vector<const char*> argv;
  for (const std::string& argument : line.arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  return zandrel::RunCli(static_cast<int>(line.arguments.size()), argv.data(), stdin, stdout,
                         stderr);
}
