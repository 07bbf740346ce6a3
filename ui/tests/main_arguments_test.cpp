// The desktop program's command line, read and answered before any window.
#include "ui/main_arguments.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/format_text.h"
#include "ui/messages.h"
#include "zandrel_version.h"

namespace zandrel::ui {
namespace {

// Checks the two steps that come before a window: ReadDesktopArguments turns the command line into
// an action with paths or an offending option, and AnswerDesktopArguments prints the answer and
// gives the exit status. The first deciding option from the left wins, so --version before --help
// gives the version. A table of command lines covers the reading, and temporary files stand in for
// stdout and stderr in the test of the answers.
TEST(DesktopArguments, TheFirstOfItsOwnOptionsDecides) {
  using A = DesktopAction;
  using O = OtherOptions;
  const struct {
    const char* what;
    // The first entry is the program's name and is never taken as a path; an empty list is allowed
    // as well.
    std::vector<std::string_view> arguments;
    // With kPassedOver only the word with the dash is dropped. In "-platform offscreen" the value
    // is not recognised as belonging to it and stays among the paths.
    O others;
    A action;
    // Empty for an action other than kRun, even if a path came before the option, as in "a -h".
    std::vector<std::string> paths;
    std::string option;
  } cases[] = {
      {"no arguments at all", {}, O::kRefused, A::kRun, {}, ""},
      {"the program alone", {"zandrel"}, O::kRefused, A::kRun, {}, ""},
      {"paths, empty ones left out",
       {"zandrel", "a", "", "b"},
       O::kRefused,
       A::kRun,
       {"a", "b"},
       ""},
      {"-h", {"zandrel", "a", "-h"}, O::kRefused, A::kHelp, {}, ""},
      {"--help", {"zandrel", "--help"}, O::kRefused, A::kHelp, {}, ""},
      {"--version", {"zandrel", "--version", "--help"}, O::kRefused, A::kVersion, {}, ""},
      {"an unknown option first",
       {"zandrel", "-x", "--help"},
       O::kRefused,
       A::kUnknownOption,
       {},
       "-x"},
      {"an unknown option passed over",
       {"zandrel", "-x", "--help"},
       O::kPassedOver,
       A::kHelp,
       {},
       ""},
      {"the backend's options",
       {"zandrel", "-platform", "offscreen"},
       O::kPassedOver,
       A::kRun,
       {"offscreen"},
       ""},
      {"after --", {"zandrel", "--", "--help", "-x"}, O::kRefused, A::kRun, {"--help", "-x"}, ""},
      {"a lone dash is a path", {"zandrel", "-", "a"}, O::kRefused, A::kRun, {"-", "a"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DesktopArguments read = ReadDesktopArguments(c.arguments, c.others);
    EXPECT_EQ(read.action, c.action);
    EXPECT_EQ(read.paths, c.paths);
    EXPECT_EQ(read.option, c.option);
  }
}

// What `f` holds from its start.
std::string Written(std::FILE* f) {
  std::string text;
  // Writing left the position at the end of the file. C also requires a repositioning or a flush
  // between writing to a stream and reading from it.
  std::rewind(f);
  // The character is kept as an int so that a byte of 0xFF is not mistaken for EOF.
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  return text;
}

// Each case checks both streams, so text that went to the wrong one fails twice. An unknown option
// alone gives a status other than 0.
TEST(DesktopArguments, TheHelpAndTheVersionGoToStdoutAnUnknownOptionToStderr) {
  const std::string usage(ui_text::kUsage);
  const struct {
    DesktopArguments read;
    int status;
    std::string out, err;
  } cases[] = {
      {{DesktopAction::kHelp, {}, {}}, 0, usage + "\n" + std::string(ui_text::kHelp), ""},
      {{DesktopAction::kVersion, {}, {}}, 0, std::string("zandrel ") + kZandrelVersion + "\n", ""},
      {{DesktopAction::kUnknownOption, {}, "-x"},
       2,
       "",
       "zandrel: " + FormatText(ui_text::kUnknownOption, {"-x"}) + "\n" + usage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.read.action));
    // tmpfile() opens the file for writing and reading, so it can be read back through the same
    // handle, and it is deleted when closed.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(AnswerDesktopArguments(c.read, out, err), c.status);
    EXPECT_EQ(Written(out), c.out);
    EXPECT_EQ(Written(err), c.err);
    std::fclose(out);
    std::fclose(err);
  }
}

}  // namespace
}  // namespace zandrel::ui
