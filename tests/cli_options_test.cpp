// zandrel-cli's command line: each option takes its own values and leaves the rest to PATH.
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zandrel {
namespace {

// Puts the program name in front, since the rows hold only what follows it on a command line. The
// pointers in argv borrow from args, a copy owned by this call, so they stay valid until ParseCli
// returns and no longer. No null pointer closes argv: the count is the only mark of its end.
CliParse Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "zandrel-cli");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseCli(static_cast<int>(argv.size()), argv.data());
}

// The rows vary where the option stands against the paths. With --exclude x64/ /src/p /src/q, an
// option that took all that follows would swallow both paths; here exclude must be {x64/} and
// paths the other two. A path may also stand between options, and "--" is dropped rather than
// taken as a path.
TEST(ParseCli, AnOptionTakesOneValuePerOccurrence) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> exclude;
    std::vector<std::string> paths;
  } kCases[] = {
      {{"--from", "a", "--to", "b", "--exclude", "x64/", "/src/p"}, {"x64/"}, {"/src/p"}},
      {{"--from", "a", "--to", "b", "--exclude=x64/", "/src/p"}, {"x64/"}, {"/src/p"}},
      {{"--from", "a", "--to", "b", "--exclude", "x64/", "/src/p", "/src/q"},
       {"x64/"},
       {"/src/p", "/src/q"}},
      {{"--from", "a", "--to", "b", "--exclude", "x64/", "--exclude", "*.user", "/src/p"},
       {"x64/", "*.user"},
       {"/src/p"}},
      {{"--exclude", "*.obj", "/src/p", "--from", "a", "--to", "b"}, {"*.obj"}, {"/src/p"}},
      {{"--from", "a", "--to", "b", "--exclude", "x64/", "--", "/src/p"}, {"x64/"}, {"/src/p"}},
      {{"--from", "a", "--settings", "s.ini", "/src/p", "--to", "b"}, {}, {"/src/p"}},
      {{"--from", "a", "--to", "b", "--answer", "all", "/src/p"}, {}, {"/src/p"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliParse parsed = Parse(c.args);
    // ASSERT ends the whole test at the first row that does not parse, as the fields below say
    // nothing useful after a usage error.
    ASSERT_EQ(parsed.usage_error, "");
    EXPECT_EQ(parsed.options.exclude, c.exclude);
    EXPECT_EQ(parsed.options.paths, c.paths);
    EXPECT_EQ(parsed.options.from, "a");
    EXPECT_EQ(parsed.options.to, "b");
  }
}

// Each short option is its long one: -h --help, -V --version, -n --dry-run, -j N --jobs N.
TEST(ParseCli, ShortOptionsAreTheirLongOnes) {
  // A jobs of 0 stands for an option that was not given. The last row joins two short options: in
  // -nj 5, n takes no value and j takes the 5 that follows.
  const struct {
    std::vector<std::string> args;
    CliAction action;
    bool dry_run;
    int jobs;
  } kCases[] = {
      {{"-h"}, CliAction::kHelp, false, 0},
      {{"-V"}, CliAction::kVersion, false, 0},
      {{"-n", "--from", "a", "--to", "b", "/src/p"}, CliAction::kDrop, true, 0},
      {{"--from", "a", "--to", "b", "-j", "3", "/src/p"}, CliAction::kDrop, false, 3},
      {{"--from", "a", "--to", "b", "-j3", "/src/p"}, CliAction::kDrop, false, 3},
      {{"--from", "a", "--to", "b", "-nj", "5", "/src/p"}, CliAction::kDrop, true, 5},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliParse parsed = Parse(c.args);
    ASSERT_EQ(parsed.usage_error, "");
    EXPECT_EQ(parsed.options.action, c.action);
    EXPECT_EQ(parsed.options.dry_run, c.dry_run);
    EXPECT_EQ(parsed.options.jobs, c.jobs);
    // The -h and -V rows name no path, so only a drop has paths to compare.
    if (c.action == CliAction::kDrop) {
      EXPECT_EQ(parsed.options.paths, std::vector<std::string>{"/src/p"});
    }
  }
  // The message names --jobs even when -j was typed, because both spellings share one check of the
  // range.
  EXPECT_EQ(Parse({"--from", "a", "--to", "b", "-j", "0", "/src/p"}).usage_error,
            "--jobs takes a number from 1 to 64");
  // --list-types refuses an option that belongs to a drop, in its short spelling as well.
  EXPECT_NE(Parse({"--list-types", "-n"}).usage_error, "");
}

TEST(ParseCli, ExcludeFromTakesOneFilePerOccurrence) {
  // The second form is never passed as one argument. Its text labels the trace, and having no '='
  // it takes the else branch, which passes the option and its value as two arguments.
  for (const char* form : {"--exclude-from=mine.txt", "--exclude-from mine.txt"}) {
    SCOPED_TRACE(form);
    std::vector<std::string> args = {"--from", "a", "--to", "b"};
    const std::string_view f(form);
    if (f.find('=') != std::string_view::npos) {
      args.emplace_back(f);
    } else {
      args.emplace_back("--exclude-from");
      args.emplace_back("mine.txt");
    }
    // A second occurrence adds to the first, in the order given, and the two paths after it must
    // not be taken for more pattern files.
    args.insert(args.end(), {"--exclude-from", "theirs.txt", "/src/p", "/src/q"});
    const CliParse parsed = Parse(args);
    ASSERT_EQ(parsed.usage_error, "");
    EXPECT_EQ(parsed.options.exclude_from, (std::vector<std::string>{"mine.txt", "theirs.txt"}));
    EXPECT_EQ(parsed.options.paths, (std::vector<std::string>{"/src/p", "/src/q"}));
  }
  EXPECT_NE(Parse({"--list-types", "--gitignore"}).usage_error, "");
  // An empty file name counts as a usage error, not as an option left out.
  EXPECT_NE(Parse({"--from", "a", "--to", "b", "--exclude-from", "", "/src/p"}).usage_error, "");
}

TEST(ParseCli, VersionControlIsLeftOutUnlessIncluded) {
  const struct {
    std::vector<std::string> options;
    bool include_vcs;
    std::string usage_error;
  } kCases[] = {
      {{}, false, ""},
      {{"--exclude-vcs"}, false, ""},
      {{"--include-vcs"}, true, ""},
      {{"--include-vcs", "--exclude-vcs"},
       false,
       "--include-vcs and --exclude-vcs exclude each other"},
  };
  // One row expects an error, so usage_error is compared with EXPECT and the flag is checked in
  // that row too: after the conflict include_vcs must be false, although --include-vcs came first.
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> args = {"--from", "a", "--to", "b"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("/src/p");
    const CliParse parsed = Parse(args);
    EXPECT_EQ(parsed.usage_error, c.usage_error);
    EXPECT_EQ(parsed.options.include_vcs, c.include_vcs);
  }
}

TEST(ParseCli, AValueMissingAtTheEndIsAUsageError) {
  // The option comes last, after a complete command line, so the missing value is the only thing
  // that can make the parse fail.
  for (const char* option : {"--exclude", "--exclude-from", "--from", "--settings", "--answer",
                             "--unlisted", "--jobs", "--code-page"}) {
    SCOPED_TRACE(option);
    EXPECT_NE(Parse({"--from", "a", "--to", "b", "/src/p", option}).usage_error, "");
  }
}

TEST(ParseCli, JobsTakesACountOfWorkers) {
  // The bounds are tried on both sides: 1 and 64 pass, 0 and 65 do not. An explicit 0 is refused
  // even though 0 is what the field holds when the option is absent, and 99999999999 does not fit
  // a 32-bit int, so it must be refused rather than wrapped.
  const struct {
    std::vector<std::string> args;
    int jobs;  // -1: a usage error
  } kCases[] = {
      {{}, 0},  // not given: the default, decided when the drop runs
      {{"--jobs", "1"}, 1},
      {{"--jobs=8"}, 8},
      {{"--jobs", "64"}, 64},
      {{"--jobs", "0"}, -1},
      {{"--jobs", "65"}, -1},
      {{"--jobs", "-2"}, -1},
      {{"--jobs", "4x"}, -1},
      {{"--jobs", ""}, -1},
      {{"--jobs", "99999999999"}, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = {"--from", "a", "--to", "b"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.emplace_back("/src/p");
    const CliParse parsed = Parse(args);
    if (c.jobs < 0) {
      // Out of range, trailing letters, an empty value and overflow all give this one message.
      EXPECT_EQ(parsed.usage_error, "--jobs takes a number from 1 to 64");
      continue;
    }
    ASSERT_EQ(parsed.usage_error, "");
    EXPECT_EQ(parsed.options.jobs, c.jobs);
    EXPECT_EQ(parsed.options.paths, std::vector<std::string>{"/src/p"});
  }
  EXPECT_NE(Parse({"--list-types", "--jobs", "2"}).usage_error, "");
}

TEST(ParseCli, CodePageNamesOneTheSystemKnowsOrBytes) {
  const struct {
    const char* value;
    LegacyText::Rule rule;  // kDefault: a usage error
    unsigned number;
  } kCases[] = {
      {"932", LegacyText::Rule::kNamed, 932},  {"1252", LegacyText::Rule::kNamed, 1252},
      {"936", LegacyText::Rule::kNamed, 936},  {"bytes", LegacyText::Rule::kBytes, 65001},
      {"1200", LegacyText::Rule::kDefault, 0}, {"77777", LegacyText::Rule::kDefault, 0},
      {"sjis", LegacyText::Rule::kDefault, 0}, {"", LegacyText::Rule::kDefault, 0},
      {"932x", LegacyText::Rule::kDefault, 0},
  };
  // kDefault can mark the failing rows because no accepted value yields it: a number gives kNamed
  // and "bytes" gives kBytes. The number column is not read for the rows marked so.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    const CliParse parsed = Parse({"--from", "a", "--to", "b", "--code-page", c.value, "/src/p"});
    if (c.rule == LegacyText::Rule::kDefault) {
      // Only the start of the message is compared; what follows it is left open.
      EXPECT_NE(parsed.usage_error.find("--code-page takes bytes or"), std::string::npos)
          << parsed.usage_error;
      continue;
    }
    ASSERT_EQ(parsed.usage_error, "");
    EXPECT_EQ(parsed.options.legacy.rule, c.rule);
    EXPECT_EQ(parsed.options.legacy.named.number(), c.number);
  }
  // A double-byte page keeps its lead bytes; not given, the system's default.
  EXPECT_TRUE(Parse({"--from", "a", "--to", "b", "--code-page", "936", "/p"})
                  .options.legacy.named.IsLead(0x81));
  EXPECT_EQ(Parse({"--from", "a", "--to", "b", "/p"}).options.legacy.rule,
            LegacyText::Rule::kDefault);
}

}  // namespace
}  // namespace zandrel
