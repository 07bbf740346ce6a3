// Trees and files that fight back: special files, names of any bytes, paths beyond PATH_MAX,
// files and folders that change while the walk reads them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "drop/drop_files.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/support/drop_fixture.h"
#include "tests/support/expected_log.h"

namespace zandrel {
namespace {

using testing::CountsOf;
using testing::Exists;
using testing::ExpectedLog;
using testing::ListTree;
using testing::OutcomeCounts;
using testing::ReadFile;
using testing::WriteFile;

using HostileTreeTest = testing::DropFixture;

TEST_F(HostileTreeTest, SpecialFilesAreNeverReadOrCopied) {
  // A FIFO opened for reading without O_NONBLOCK blocks until a writer appears, and none ever does
  // here, so a drop that opened one this way would hang rather than fail an expectation.
  ASSERT_EQ(::mkfifo((dir / "x.txt").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir / "y.ico").c_str(), 0644), 0);
  const auto r = Drop({dir / "x.txt", dir / "y.ico"});
  EXPECT_EQ(r.log,
            ExpectedLog().Unconverted("x.txt", "$x.txt").Unconverted("y.ico", "$y.ico").Done());
  // Both files count as failures, yet the drop still ends as finished: one failed file does not
  // stop the rest.
  EXPECT_EQ(CountsOf(r.outcome), (OutcomeCounts{.end = DropEnd::kFinished, .failures = 2}));
  EXPECT_FALSE(Exists(dir / "$x.txt"));
  EXPECT_FALSE(Exists(dir / "$y.ico"));
}

TEST_F(HostileTreeTest, NamesOfAnyBytes) {
  // The first name is not valid UTF-8, so it survives only if names are carried as raw bytes; the
  // others hold a line feed, a backslash, a leading dash and spaces.
  const std::string names[] = {"Foo\xff\xfe.txt", "Foo\nline.txt", "Foo\\back.txt", "-Foo.txt",
                               " Foo .txt"};
  for (const std::string& name : names) WriteFile(dir / ("FooApp/" + name), "Foo " + name);
  // Six is the folder itself plus its five files.
  EXPECT_EQ(Drop({dir / "FooApp"}).log, ExpectedLog().FolderDone(dir / "BarApp", 6).Done());
  for (const std::string& name : names) {
    std::string new_name = name;
    // Every name in the list contains "Foo", so find() cannot return npos here, which would make
    // replace() throw.
    new_name.replace(new_name.find("Foo"), 3, "Bar");
    SCOPED_TRACE(new_name);
    EXPECT_EQ(ReadFile(dir / ("BarApp/" + new_name)), "Bar " + new_name);
  }
}

// Creates `depth` nested folders named `name` below `top` and returns an open descriptor of the
// deepest.
int MakeDeep(const std::string& top, const char* name, int depth) {
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  // Each step names one folder relative to its parent's descriptor, so no path handed to the
  // kernel grows with the depth. The result of mkdirat is ignored because an existing folder is
  // fine: the same helper later descends the finished mirror. A failed openat leaves -1, which
  // ends the loop and is returned.
  for (int i = 0; i < depth && fd >= 0; ++i) {
    ::mkdirat(fd, name, 0755);
    const int next = ::openat(fd, name, O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  return fd;
}

TEST_F(HostileTreeTest, TreesDeeperThanPathMax) {
  ASSERT_EQ(::mkdir((dir / "FooApp").c_str(), 0755), 0);
  const int bottom = MakeDeep(dir / "FooApp", "dd", 2000);  // over 6,000 bytes of path
  ASSERT_GE(bottom, 0);
  const int file = ::openat(bottom, "Foo.txt", O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(::write(file, "Foo\n", 4), 4);
  ::close(file);
  ::close(bottom);
  // 2002 is the top folder, the 2000 nested ones and the single file.
  EXPECT_EQ(Drop({dir / "FooApp"}).log, ExpectedLog().FolderDone(dir / "BarApp", 2002).Done());
  const int mirrored = MakeDeep(dir / "BarApp", "dd", 2000);
  ASSERT_GE(mirrored, 0);
  // Zero-filled and larger than the four bytes expected, so the text compared below is terminated.
  char buffer[16] = {};
  const int out = ::openat(mirrored, "Bar.txt", O_RDONLY);
  EXPECT_EQ(::read(out, buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, "Bar\n");
  ::close(out);
  ::close(mirrored);
}

TEST_F(HostileTreeTest, FilesThatChangeWhileRead) {
  std::string big;
  for (int i = 0; i < 200000; ++i) big += "Foo line\n";
  const struct {
    const char* label;
    void (*change)(const std::string& path);
    // Bounds on the output's size. "Foo" and "Bar" are equally long, so source sizes carry over:
    // growth by one 9-byte line allows 1,800,000 to 1,800,009 bytes.
    std::size_t min_size, max_size;
  } cases[] = {
      {"shrinks", [](const std::string& p) { ::truncate(p.c_str(), 9); }, 0, 200000 * 9},
      {"grows",
       [](const std::string& p) {
         const int fd = ::open(p.c_str(), O_WRONLY | O_APPEND);
         (void)!::write(fd, "Foo tail\n", 9);
         ::close(fd);
       },
       200000 * 9, 200001 * 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string source = dir / "FooApp/a.txt";
    WriteFile(source, big);
    FaultyFileSystem faulty(*fs);
    bool changed = false;
    faulty.SetHook([&](long, FsOp op, const std::string& path) {
      // The flag limits the change to the first read; without it the growing case would append a
      // line at every read.
      if (op == FsOp::kRead && !changed) {
        changed = true;
        c.change(path);
      }
    });
    const std::string log = Drop({source}, {.fs = &faulty}).log;
    // Only the start of the log is compared, since the rest may depend on how much was read.
    EXPECT_EQ(log.substr(0, 24), ExpectedLog().Unclosed() + "a.txt->$");
    const std::string out = ReadFile(dir / "FooApp/$a.txt");
    EXPECT_GE(out.size(), c.min_size);
    EXPECT_LE(out.size(), c.max_size);
    EXPECT_EQ(out.find("Foo"), std::string::npos);
  }
}

TEST_F(HostileTreeTest, EntriesThatVanishOrChangeKindDuringTheWalk) {
  WriteFile(dir / "FooApp/a/x.cpp", "Foo\n");
  WriteFile(dir / "FooApp/b.cpp", "Foo\n");
  {
    FaultyFileSystem faulty(*fs);
    faulty.SetHook([&](long, FsOp op, const std::string& path) {
      // The folder is swapped for a file after the walk has found it but before its entries are
      // listed. Its mirror folder still appears, empty, and counts towards the 3.
      if (op == FsOp::kList && path == dir / "FooApp/a") {
        std::filesystem::remove_all(path);
        WriteFile(path, "now a file");
      }
    });
    EXPECT_EQ(Drop({dir / "FooApp"}, {.fs = &faulty}).log,
              ExpectedLog().FolderDone(dir / "BarApp", 3).Done());
    EXPECT_EQ(ListTree(dir / "BarApp"), "a/\nb.cpp\n");
  }
  // Clears the first run's mirror so the last listing shows only what the second run made. The
  // source is not restored: "a" remains a file, which the second run relies on.
  std::filesystem::remove_all(dir / "BarApp");
  {
    FaultyFileSystem faulty(*fs);
    faulty.SetHook([&](long, FsOp op, const std::string& path) {
      if (op == FsOp::kOpenRead) ::unlink(path.c_str());
    });
    const auto r = Drop({dir / "FooApp"}, {.fs = &faulty});
    // Only the top folder counts as done.
    EXPECT_EQ(r.log, ExpectedLog().FolderDone(dir / "BarApp", 1).Done());
    // "a", now a file of no listed type, is skipped; b.cpp vanishes as it is opened, a failure
    // of its own that leaves no output.
    EXPECT_EQ(CountsOf(r.outcome),
              (OutcomeCounts{.end = DropEnd::kFinished, .skipped = 1, .failures = 1}));
    EXPECT_EQ(ListTree(dir / "BarApp"), "");
  }
}

}  // namespace
}  // namespace zandrel
