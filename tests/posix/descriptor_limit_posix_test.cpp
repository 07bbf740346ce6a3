// zandrel-cli under a low limit of open descriptors: a folder mirror with workers gives the tree
// and the log that one file at a time gives, whatever the descriptors the workers would hold.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/posix_file_system.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::CliPath;
using testing::ListTree;
using testing::MakeFolders;
using testing::ProgramResult;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;

// Every path below `root` and the bytes of each file.
std::string TreeAndContents(const std::string& root) {
  const std::string tree = ListTree(root);
  std::string all = tree;
  std::istringstream lines(tree);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.back() == '/') continue;
    all += "== " + line + "\n" + ReadFile(root + "/" + line);
  }
  return all;
}

// FooApp: 40 folders of 3 folders of 10 files to convert and a picture to copy, a file large
// enough to be read in place and written behind, and a file 30 folders deep, deeper than the
// folders the file system may keep open: 1,512 entries.
void MakeTree(const TempDir& dir) {
  std::string deep = "FooApp";
  for (int depth = 0; depth < 30; ++depth) deep += "/deep" + std::to_string(depth) + "Foo";
  WriteFile(dir / (deep + "/bottomFoo.cpp"), "Foo at the bottom\n");
  for (int d = 0; d < 40; ++d) {
    const std::string folder = dir / ("FooApp/dir" + std::to_string(d) + "Foo");
    for (int s = 0; s < 3; ++s) {
      const std::string sub = folder + "/sub" + std::to_string(s);
      for (int f = 0; f < 10; ++f) {
        std::string text;
        for (int line = 0; line <= f; ++line) text += "Foo " + std::to_string(d * 100 + f) + "\n";
        WriteFile(sub + "/file" + std::to_string(f) + "Foo.cpp", text);
      }
      WriteFile(sub + "/pictureFoo.jpg", std::string("Foo\0\x01\x02", 6));
    }
  }
  std::string big;
  while (big.size() < (9u << 20)) big += "a line of Foo\n";
  WriteFile(dir / "FooApp/bigFoo.cpp", big);
}

// Each call that needs a descriptor fails with kTooManyOpen once the process has as many open as
// it may, so that the walk knows to try it again once its workers let theirs go.
TEST(DescriptorLimit, ACallShortOfDescriptorsSaysSo) {
  TempDir dir;
  WriteFile(dir / "a.cpp", "Foo\n");
  MakeFolders(dir / "sub");
  PosixFileSystem files;
  ASSERT_TRUE(files.HoldOutputRoot(dir.path()).ok());
  const std::vector<std::function<Status()>> calls = {
      [&] { return files.OpenRead(dir / "a.cpp").status(); },
      [&] { return files.OpenWrite(dir / "b.cpp", 0644).status(); },
      [&] { return files.ListFolder(dir / "sub").status(); },
      [&] { return files.CopyFile(dir / "a.cpp", dir / "c.cpp"); },
  };
  // Each call once first, so that the child below needs nothing new of the sanitizers.
  for (const auto& call : calls) (void)call();
  for (const char* made : {"b.cpp", "c.cpp"}) std::filesystem::remove(dir / made);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int lowest = ::dup(0);  // the next descriptor the process would get
    ::close(lowest);
    struct rlimit limit;
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(lowest);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(100);
    int wrong = 0;  // a bit for each call that did not say so
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i]().code() != FsCode::kTooManyOpen) wrong |= 1 << i;
    }
    ::_exit(wrong);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a bit for each call that did not say so";
}

TEST(DescriptorLimit, EightWorkersGiveWhatOneGives) {
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit missing";
  TempDir dir;
  MakeTree(dir);
  const auto run = [&](int limit, const char* jobs) {
    std::filesystem::remove_all(dir / "BarApp");
    return RunProgram({"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "/usr/bin/prlimit",
                       "--nofile=" + std::to_string(limit), CliPath(), "--from", "Foo", "--to",
                       "Bar", "--answer", "all", "--jobs", jobs, dir / "FooApp"});
  };
  for (const int limit : {16, 24, 40, 64}) {
    SCOPED_TRACE("a limit of " + std::to_string(limit));
    const ProgramResult alone = run(limit, "1");
    ASSERT_EQ(alone.status, 0) << alone.err;
    const std::string tree_alone = TreeAndContents(dir / "BarApp");
    const ProgramResult workers = run(limit, "8");
    EXPECT_EQ(workers.status, 0);
    EXPECT_EQ(workers.out, alone.out);
    EXPECT_EQ(workers.err, alone.err);
    EXPECT_TRUE(TreeAndContents(dir / "BarApp") == tree_alone) << "the trees differ";
  }
}

}  // namespace
}  // namespace zandrel
