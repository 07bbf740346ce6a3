/*
 * Turns a wide command line into byte arguments: the system splits it, then each piece is spelled
 * in the code page until one has no exact spelling.
 */
#include "platform/win32/command_line.h"

#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <optional>

#include "platform/win32/wide_text.h"

namespace zandrel {

CommandLineArguments ArgumentsOf(const wchar_t* command_line, unsigned code_page) {
  CommandLineArguments line;
  int argc = 0;
  wchar_t** wide = ::CommandLineToArgvW(command_line, &argc);
  if (wide == nullptr) {
    line.read = CommandLineRead::kUnreadable;
    return line;
  }
  for (int i = 0; i < argc; ++i) {
    std::optional<std::string> bytes = BytesOf(wide[i], code_page);
    if (!bytes) {
      line.read = CommandLineRead::kUnspellable;
      // Arguments already spelled are dropped, so a refused line never carries a partial list.
      line.arguments.clear();
      line.shown = ShownBytesOf(wide[i], code_page);
      break;
    }
    line.arguments.push_back(std::move(*bytes));
  }
  ::LocalFree(wide);
  return line;
}

}  // namespace zandrel
