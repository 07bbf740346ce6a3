// zandrel-cli where no thread can be started (a user's process limit reached, a container's pids
// limit): a folder mirror with workers and a large file written behind do what one thread does,
// instead of ending the program half way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::CliPath;
using testing::Exists;
using testing::NamesIn;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;

// `argv` run with a limit of one process for its user: no thread can start beside it. A root
// test runs it as nobody, whom the limit binds. Empty when the tools for it are missing.
std::vector<std::string> WithoutThreads(std::vector<std::string> argv) {
  if (::access("/usr/bin/prlimit", X_OK) != 0) return {};
  std::vector<std::string> wrapped = {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0"};
  if (::geteuid() == 0) {
    if (::access("/usr/bin/setpriv", X_OK) != 0) return {};
    wrapped.insert(wrapped.end(),
                   {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  wrapped.insert(wrapped.end(), {"/usr/bin/prlimit", "--nproc=1"});
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

// Lets every user into `path` (the test's folder, for nobody).
void OpenToAll(const std::string& path) { ASSERT_EQ(::chmod(path.c_str(), 0777), 0) << path; }

TEST(ThreadLimit, EveryRunDoesWhatOneThreadDoes) {
  // The limit must bind, or the runs below prove nothing.
  const std::vector<std::string> fork_probe = WithoutThreads({"/bin/sh", "-c", "/bin/true & wait"});
  if (fork_probe.empty()) GTEST_SKIP() << "prlimit or setpriv missing";
  if (RunProgram(fork_probe).status == 0) GTEST_SKIP() << "the process limit does not bind here";

  std::string big;  // over the size from which a file is written by a thread of its own
  std::string big_converted;
  for (int i = 0; big.size() < (6u << 20); ++i) {
    big += "line " + std::to_string(i) + " Foo\n";
    big_converted += "line " + std::to_string(i) + " Bar\n";
  }
  const struct {
    const char* label;
    std::vector<std::string> options;  // before the path
    bool folder;                       // FooApp is dropped, else big.cpp
    bool old_output;                   // $big.cpp is there before
  } cases[] = {
      {"a mirror with four workers", {"--jobs", "4"}, true, false},
      {"a mirror with the default workers", {}, true, false},
      {"a large file", {}, false, false},
      {"a large file over an old output", {}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    OpenToAll(dir.path());
    WriteFile(dir / "FooApp/a.cpp", "Foo a\n");
    WriteFile(dir / "FooApp/b.h", "FOO b\n");
    WriteFile(dir / "FooApp/sub/c.cpp", "Foo c\n");
    WriteFile(dir / "FooApp/big.cpp", big);
    WriteFile(dir / "big.cpp", big);
    if (c.old_output) WriteFile(dir / "$big.cpp", "the old output\n");
    for (const char* folder : {"FooApp", "FooApp/sub"}) OpenToAll(dir / folder);
    if (c.old_output) OpenToAll(dir / "$big.cpp");

    std::vector<std::string> argv = {CliPath(), "--from", "Foo", "--to", "Bar", "--answer", "all"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.push_back(c.folder ? dir / "FooApp" : dir / "big.cpp");
    const auto result = RunProgram(WithoutThreads(argv));
    EXPECT_EQ(result.status, 0) << result.err;
    if (c.folder) {
      EXPECT_EQ(ReadFile(dir / "BarApp/a.cpp"), "Bar a\n");
      EXPECT_EQ(ReadFile(dir / "BarApp/b.h"), "BAR b\n");
      EXPECT_EQ(ReadFile(dir / "BarApp/sub/c.cpp"), "Bar c\n");
      EXPECT_TRUE(ReadFile(dir / "BarApp/big.cpp") == big_converted);
      EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"BarApp", "FooApp", "big.cpp"}));
    } else {
      EXPECT_TRUE(ReadFile(dir / "$big.cpp") == big_converted);
      // No temporary is left beside it.
      EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"$big.cpp", "FooApp", "big.cpp"}));
    }
    EXPECT_TRUE(ReadFile(dir / "big.cpp") == big);
    EXPECT_TRUE(Exists(dir / "FooApp/a.cpp"));
  }
}

}  // namespace
}  // namespace zandrel
