// The wide command line as the byte strings of a code page, for both Windows programs.
#include "platform/win32/command_line.h"

#include <gtest/gtest.h>

namespace zandrel {
namespace {

// A single argument without a spelling empties the whole list: under 932, U+30BD becomes the bytes
// 83 5C, but U+00E9 has none, so not even the program name is returned.
TEST(CommandLine, EachArgumentIsSpelledExactlyOrTheLineIsRefused) {
  const struct {
    const char* what;
    const wchar_t* line;
    // Passed to ArgumentsOf instead of asking the system, since the outcome hangs on it: U+00E9 is
    // refused under 932 and is the byte E9 under 1252.
    unsigned code_page;
    CommandLineRead read;
    std::vector<std::string> arguments;
    // Empty when the line is read; otherwise the refused argument alone, its unspellable character
    // as "<U+XXXX>".
    std::string shown;
  } cases[] = {
      {"split as the system splits",
       L"zandrel.exe a \"b c\" --",
       932,
       CommandLineRead::kRead,
       {"zandrel.exe", "a", "b c", "--"},
       ""},
      {"a trail byte '\\'",
       L"zandrel.exe \x30BD.txt",
       932,
       CommandLineRead::kRead,
       {"zandrel.exe", "\x83\x5C.txt"},
       ""},
      {"no spelling in 932",
       L"zandrel.exe \x30BD caf\x00E9",
       932,
       CommandLineRead::kUnspellable,
       {},
       "caf<U+00E9>"},
      {"a spelling in 1252",
       L"zandrel.exe caf\x00E9",
       1252,
       CommandLineRead::kRead,
       {"zandrel.exe", "caf\xE9"},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandLineArguments made = ArgumentsOf(c.line, c.code_page);
    EXPECT_EQ(made.read, c.read);
    EXPECT_EQ(made.arguments, c.arguments);
    EXPECT_EQ(made.shown, c.shown);
  }
}

}  // namespace
}  // namespace zandrel
