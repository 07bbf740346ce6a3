// zandrel-cli end to end with a settings file: --settings, --list-types and the default location.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "settings/file_types.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::CliPath;
using testing::Exists;
using testing::ListTree;
using testing::ProgramResult;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Runs zandrel-cli with `args` and exactly the environment `env`, standard input empty; the
// output is collected in files of a folder of its own.
ProgramResult RunCliIn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  // Kept apart from the folder a test makes, so the captured output never shows up when the test
  // compares ListTree of its own folder.
  TempDir output;
  const std::string out_path = output / "out", err_path = output / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child performs these opens in the order they were added, before the program starts, so
  // descriptors 0, 1 and 2 are already redirected when it runs.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT, 0600);
  const std::string program = CliPath();
  // posix_spawn takes arrays of char* ended by a null pointer. The entries point into `program`,
  // `args` and `env`, so those strings must stay alive and unchanged until the spawn has returned.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  ProgramResult run;
  pid_t pid;
  // posix_spawn returns an error number instead of setting errno, so zero is the one success
  // value; waiting on `pid` makes sense in that case alone.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which matches none of the statuses 0, 1 and 2 expected
    // below.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  // Read after waitpid has returned, when the child has ended and its output is complete.
  run.out = ReadFile(out_path);
  run.err = ReadFile(err_path);
  return run;
}

// The environment of a user whose only settings come from `xdg_config_home` and `home`.
std::vector<std::string> UserEnvironment(const std::string& xdg_config_home,
                                         const std::string& home) {
  // A fixed locale, so that the machine's own language settings do not reach the messages that the
  // tests compare word for word. An empty argument leaves its variable out altogether instead of
  // setting it to an empty value.
  std::vector<std::string> env{"LC_ALL=C.UTF-8"};
  if (!xdg_config_home.empty()) env.push_back("XDG_CONFIG_HOME=" + xdg_config_home);
  if (!home.empty()) env.push_back("HOME=" + home);
  return env;
}

// Builds the listing expected without a settings file from the program's own default table, so a
// change to the defaults needs no change here. Each entry is its name, a tab, its flags and a
// newline, in table order.
std::string DefaultListing() {
  FileTypeTable table;
  SetDefaultFileTypes(table);
  std::string listing;
  for (int i = 0; i < table.count; ++i) {
    listing +=
        std::string(table.entries[i].name) + "\t" + std::to_string(table.entries[i].flags) + "\n";
  }
  return listing;
}

// Mixes what the reader must cope with: CRLF line ends, a section ahead of [Files], an upper-case
// name, a negative value and a name of 16 letters.
constexpr std::string_view kTable =
    "[Rename]\r\nfrom=Other\r\nto=Thing\r\n[Files]\r\n"
    "rc=3\r\nPNG=1\r\nodd=-2\r\nabcdefghijklmnop=3\r\ntxt=3\r\n";
// The entries of [Files] in file order, with case and sign kept. The 16-letter name is missing,
// and the entry after it still counts.
constexpr std::string_view kTableListing = "rc\t3\nPNG\t1\nodd\t-2\ntxt\t3\n";

// With both variables unset, the table can come from nowhere but --settings. Listing must also
// leave the file's bytes and the folder as they were.
TEST(CliSettingsTest, ListTypesPrintsTheTableOfTheSettingsFile) {
  TempDir dir;
  const std::string settings = dir / "my.ini";
  WriteFile(settings, kTable);
  const ProgramResult run =
      RunCliIn({"--list-types", "--settings", settings}, UserEnvironment("", ""));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kTableListing);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFile(settings), kTable);
  EXPECT_EQ(ListTree(dir.path()), "my.ini\n");
}

// In the second case the table lies below HOME while XDG_CONFIG_HOME is set, and the defaults are
// expected: a set XDG_CONFIG_HOME rules out HOME even when it holds no settings file.
TEST(CliSettingsTest, ListTypesFindsTheSettingsFileOfTheUser) {
  const struct {
    const char* name;
    const char* xdg_config_home;  // relative to the test folder; "" for unset
    const char* home;
    const char* settings_file;  // where kTable is written; "" for nowhere
    // True when the listing must be kTableListing, false when it must be the defaults.
    bool own_table;
  } kCases[] = {
      {"XDG_CONFIG_HOME", "xdg", "home", "xdg/zandrel/Zandrel.ini", true},
      {"XDG_CONFIG_HOME over HOME", "xdg", "home", "home/.config/zandrel/Zandrel.ini", false},
      {"HOME/.config without XDG_CONFIG_HOME", "", "home", "home/.config/zandrel/Zandrel.ini",
       true},
      {"no file: the defaults", "xdg", "home", "", false},
      {"neither variable: the defaults", "", "", "", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Both folders exist in each case, so what varies is the settings file and the variables, not
    // whether a folder is there.
    WriteFile(dir / "xdg/.keep", "");
    WriteFile(dir / "home/.keep", "");
    if (*c.settings_file) WriteFile(dir / c.settings_file, kTable);
    const std::string before = ListTree(dir.path());
    const ProgramResult run = RunCliIn(
        {"--list-types"}, UserEnvironment(*c.xdg_config_home ? dir / c.xdg_config_home : "",
                                          *c.home ? dir / c.home : ""));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.own_table ? std::string(kTableListing) : DefaultListing());
    EXPECT_EQ(run.err, "");
    // Looking for settings must not create a file or folder, even where none was found.
    EXPECT_EQ(ListTree(dir.path()), before);
  }
}

TEST(CliSettingsTest, ASettingsFileNamedButMissingIsAUsageError) {
  const struct {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the test folder
  } kCases[] = {
      {"--list-types", {"--list-types", "--settings", "@/none/Zandrel.ini"}},
      {"a drop", {"--from", "MyApp", "--to", "NewTool", "--settings", "@/Zandrel.ini", "@/a.txt"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "a.txt", "MyApp\r\n");
    std::vector<std::string> args;
    // Puts the test folder in place of "@": "@/a.txt" becomes the folder's path followed by
    // "/a.txt".
    for (const std::string& a : c.args) args.push_back(a[0] == '@' ? dir.path() + a.substr(1) : a);
    const ProgramResult run = RunCliIn(args, UserEnvironment("", ""));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // The position of the name after --settings: index 2 in the listing, index 5 in the drop,
    // after two options with their values and --settings itself.
    const std::string named = args[args[0] == "--list-types" ? 2 : 5];
    EXPECT_EQ(run.err, "zandrel-cli: --settings names no file: " + named + ": " +
                           std::strerror(ENOENT) +
                           "\nTry 'zandrel-cli --help' for more information.\n");
    // No "$a.txt" appears, so the drop ended before converting its file.
    EXPECT_EQ(ListTree(dir.path()), "a.txt\n");
  }
}

// kTable lists txt but not cpp, so a.txt is converted and b.cpp is passed over. Its [Rename]
// names, Other and Thing, do not displace those given by --from and --to.
TEST(CliSettingsTest, DropUsesTheTableButNeitherNamesNorWritesTheFile) {
  TempDir dir;
  const std::string settings = dir / "config/Zandrel.ini";
  WriteFile(settings, kTable);
  WriteFile(dir / "src/a.txt", "MyApp\r\n");
  WriteFile(dir / "src/b.cpp", "MyApp\r\n");
  const ProgramResult run = RunCliIn({"--from", "MyApp", "--to", "NewTool", "--answer", "all",
                                      "--settings", settings, dir / "src/a.txt", dir / "src/b.cpp"},
                                     UserEnvironment(dir / "xdg", ""));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir / "src/$a.txt"), "NewTool\r\n");
  EXPECT_FALSE(Exists(dir / "src/$b.cpp"));
  EXPECT_EQ(ReadFile(settings), kTable);
  // The folder "xdg" named in the environment is never made, so its absence here shows that the
  // drop wrote no settings there either.
  EXPECT_EQ(ListTree(dir.path()),
            "config/\nconfig/Zandrel.ini\nsrc/\nsrc/$a.txt\nsrc/a.txt\nsrc/b.cpp\n");
}

TEST(CliSettingsTest, UnreadableSettingsFileStopsWithAMessage) {
  const struct {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the test folder
    bool explicit_file;
  } kCases[] = {
      {"--list-types --settings", {"--list-types", "--settings", "@/Zandrel.ini"}, true},
      {"drop --settings",
       {"--from", "MyApp", "--to", "NewTool", "--settings", "@/Zandrel.ini", "@/src/a.txt"},
       true},
      {"--list-types from the user's file", {"--list-types"}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "Zandrel.ini/inside", "");  // a folder where the file should be
    // The place searched when XDG_CONFIG_HOME is the test folder itself, as it is in all three
    // cases; the third relies on it.
    WriteFile(dir / "zandrel/Zandrel.ini/inside", "");
    WriteFile(dir / "src/a.txt", "MyApp\r\n");
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a[0] == '@' ? dir.path() + a.substr(1) : a);
    const ProgramResult run = RunCliIn(args, UserEnvironment(dir.path(), ""));
    const std::string file = c.explicit_file ? dir / "Zandrel.ini" : dir / "zandrel/Zandrel.ini";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // Status 1 and no hint about --help, unlike a named file that is missing, which is a usage
    // error with status 2.
    EXPECT_EQ(run.err, "zandrel-cli: cannot read the settings file " + file + ": " +
                           std::strerror(EISDIR) + "\n");
    EXPECT_FALSE(Exists(dir / "src/$a.txt"));
  }
}

// An empty name is refused; it does not fall back to the user's file or the defaults.
TEST(CliSettingsTest, EmptySettingsNameIsAUsageError) {
  const ProgramResult run = RunCliIn({"--list-types", "--settings", ""}, UserEnvironment("", ""));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("--settings takes a file name"), std::string::npos);
}

}  // namespace
}  // namespace zandrel
