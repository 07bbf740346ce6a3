// zandrel-cli's command line: each option takes its own values and leaves the rest to PATH.
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zandrel {
namespace {

CliParse Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "zandrel-cli");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseCli(static_cast<int>(argv.size()), argv.data());
}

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
    ASSERT_EQ(parsed.usage_error, "");
    EXPECT_EQ(parsed.options.exclude, c.exclude);
    EXPECT_EQ(parsed.options.paths, c.paths);
    EXPECT_EQ(parsed.options.from, "a");
    EXPECT_EQ(parsed.options.to, "b");
  }
}

TEST(ParseCli, AValueMissingAtTheEndIsAUsageError) {
  for (const char* option : {"--exclude", "--from", "--settings", "--answer", "--unlisted"}) {
    SCOPED_TRACE(option);
    EXPECT_NE(Parse({"--from", "a", "--to", "b", "/src/p", option}).usage_error, "");
  }
}

}  // namespace
}  // namespace zandrel
