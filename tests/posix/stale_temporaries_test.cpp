// The temporaries that a writer killed before its Close() leaves beside an output: named after
// their writer, and removed by the next drop into their folder only when that writer is gone.
#include "platform/posix/stale_temporaries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/posix/posix_file_system.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A child process that has made a temporary of its own in `folder` and waits until Stop().
class OtherWriter {
 public:
  // The ready pipe brings the child's temporary name to the parent, and the hold pipe keeps the
  // child alive until the parent closes it. The child opens its file before it sends the name, so
  // once the constructor returns with a name, the attempt to make the file is over. The checks are
  // EXPECT because a constructor cannot hold a fatal ASSERT.
  explicit OtherWriter(const std::string& folder) {
    int ready[2], hold[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(hold), 0);
    pid_ = ::fork();
    // The child must close its own copy of the write end of hold: while that copy is open, its
    // read below would never see the end of the pipe.
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(hold[1]);
      // Made after the fork, so the name carries the child's id and not the parent's.
      const std::string name = NewTemporaryName();
      const int fd = ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      (void)!::write(ready[1], name.data(), name.size());
      ::close(ready[1]);
      // No byte is ever sent: the read returns 0 when the parent closes its end. _exit then skips
      // the exit handlers and buffered output that the fork copied from the test process.
      char byte;
      (void)!::read(hold[0], &byte, 1);  // until the parent lets go
      ::_exit(fd >= 0 ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    hold_ = hold[1];
    char buffer[80];
    // Blocks until the child has written its name. If the child dies first, or the fork failed,
    // the write end is closed everywhere and the read returns 0, which leaves name_ empty for the
    // test to notice.
    const ssize_t n = ::read(ready[0], buffer, sizeof buffer);
    ::close(ready[0]);
    if (n > 0) name_.assign(buffer, static_cast<std::size_t>(n));
  }
  ~OtherWriter() { Stop(); }
  // Lets the child end, and waits for it.
  void Stop() {
    // Makes a second call harmless, as when the destructor follows an explicit Stop().
    if (pid_ <= 0) return;
    ::close(hold_);
    // The pipe is closed before the wait, or both processes would wait for each other. Reaping
    // matters too: an ended child keeps its process id until it is waited for.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  const std::string& name() const { return name_; }
  long pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int hold_ = -1;
  std::string name_;
};

// The id of a process that has ended.
long EndedPid() {
  // The child is reaped before its id is returned, so the id no longer belongs to it. Should the
  // system hand the id out again, the made-up start time in the callers' names still tells the new
  // process apart.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

TEST(StaleTemporaries, ANameCarriesItsWriterAndNoOtherNameDoes) {
  const TemporaryWriter me = ThisWriter();
  EXPECT_EQ(me.pid, static_cast<long>(::getpid()));
  EXPECT_NE(me.start, 0u) << "/proc/self/stat gives the start";
  EXPECT_EQ(WriterOfTemporary(TemporaryNameOf({1234, 98765}, 0xabc)),
            (TemporaryWriter{1234, 98765}));
  EXPECT_EQ(WriterOfTemporary(NewTemporaryName()), me);
  // One process may have several temporaries at once, so its id and start alone are not enough to
  // name them.
  EXPECT_NE(NewTemporaryName(), NewTemporaryName());
  // Each name breaks the form in one way: a part is missing, empty or one too many, the id is zero
  // or too large for a pid, a digit is wrong, the leading dot is absent, or the last part has 17
  // hex digits where 64 bits need at most 16.
  for (const char* other :
       {".zandrel-0123456789abcdef", ".zandrel-12-34", ".zandrel-12-34-", ".zandrel--34-1",
        ".zandrel-0-34-1", ".zandrel-12-34-1g", ".zandrel-12-34-1-2", "zandrel-12-34-1",
        ".zandrel-12-x4-1", ".zandrel-99999999999-34-1", ".zandrel-12-34-12345678901234567"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(WriterOfTemporary(other).has_value());
  }
}

TEST(StaleTemporaries, OnlyTheUsersOwnFilesOfWritersGoneAreRemoved) {
  struct Case {
    const char* what;
    // Makes the entry in `folder` and returns its name.
    std::function<std::string(const std::string& folder)> make;
    bool removed;
  };
  const TemporaryWriter me = ThisWriter();
  const Case cases[] = {
      {"this process's",
       [](const std::string& folder) {
         const std::string name = NewTemporaryName();
         WriteFile(folder + "/" + name, "being written");
         return name;
       },
       false},
      {"an ended process's",
       [](const std::string& folder) {
         const std::string name = TemporaryNameOf({EndedPid(), 4242}, 0);
         WriteFile(folder + "/" + name, "left by a kill");
         return name;
       },
       true},
      {"one of a process with the writer's id but another start",
       [me](const std::string& folder) {
         // The id is that of a live process, this one, so only the start, off by one, shows that
         // the writer is gone. A check of the id alone would keep this file for as long as the id
         // is in use.
         const std::string name = TemporaryNameOf({me.pid, me.start + 1}, 7);
         WriteFile(folder + "/" + name, "left by a kill");
         return name;
       },
       true},
      {"a link named as a temporary of an ended process",
       [](const std::string& folder) {
         WriteFile(folder + "/target", "the link's target");
         const std::string name = TemporaryNameOf({EndedPid(), 4242}, 1);
         // The target exists, so the link does not dangle and the check with Exists holds whether
         // or not it follows links.
         EXPECT_EQ(::symlink("target", (folder + "/" + name).c_str()), 0);
         return name;
       },
       false},
      {"a folder named as a temporary of an ended process",
       [](const std::string& folder) {
         const std::string name = TemporaryNameOf({EndedPid(), 4242}, 2);
         EXPECT_EQ(::mkdir((folder + "/" + name).c_str(), 0755), 0);
         return name;
       },
       false},
      {"an earlier version's, which names no writer",
       [](const std::string& folder) {
         const std::string name = ".zandrel-0123456789abcdef";
         WriteFile(folder + "/" + name, "old");
         return name;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string name = c.make(dir.path());
    PosixFileSystem fs;
    ASSERT_TRUE(fs.HoldOutputRoot(dir.path()).ok());
    // Each case has a fresh folder with one candidate in it, so the count is 1 or 0.
    EXPECT_EQ(fs.RemoveStaleTemporaries(dir.path()), c.removed ? 1u : 0u);
    fs.ReleaseOutputRoots();
    EXPECT_EQ(Exists(dir / name), !c.removed);
    if (Exists(dir / "target")) {
      EXPECT_EQ(ReadFile(dir / "target"), "the link's target");
    }
  }
}

TEST(StaleTemporaries, AnotherUsersIsKept) {
  TempDir dir;
  const std::string name = TemporaryNameOf({EndedPid(), 4242}, 0);
  WriteFile(dir / name, "someone else's");
  // A group of -1 leaves the group as it is. The writer is gone here, so the owner is the only
  // reason left to keep the file.
  if (::chown((dir / name).c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0) {
    GTEST_SKIP() << "giving a file away needs root";
  }
  PosixFileSystem fs;
  EXPECT_EQ(fs.RemoveStaleTemporaries(dir.path()), 0u);
  EXPECT_TRUE(Exists(dir / name));
}

TEST(StaleTemporaries, ALiveWritersIsKeptUntilItEnds) {
  TempDir dir;
  WriteFile(dir / "sub/a.txt", "a");
  OtherWriter other(dir / "sub");
  ASSERT_FALSE(other.name().empty());
  // The pid is compared while the child still runs, since Stop() resets it to -1.
  ASSERT_EQ(WriterOfTemporary(other.name())->pid, other.pid());
  PosixFileSystem fs;
  ASSERT_TRUE(fs.HoldOutputRoot(dir.path()).ok());
  EXPECT_EQ(fs.RemoveStaleTemporaries(dir / "sub"), 0u);
  EXPECT_TRUE(Exists(dir / ("sub/" + other.name())));
  // Stop() returns only after the child is reaped, so the next sweep cannot race with its exit.
  other.Stop();
  EXPECT_EQ(fs.RemoveStaleTemporaries(dir / "sub"), 1u);
  EXPECT_FALSE(Exists(dir / ("sub/" + other.name())));
  EXPECT_EQ(ReadFile(dir / "sub/a.txt"), "a");
}

TEST(StaleTemporaries, AHeldFolderSweptIsNeverReachedThroughALink) {
  TempDir dir;
  const std::string name = TemporaryNameOf({EndedPid(), 4242}, 0);
  WriteFile(dir / ("elsewhere/" + name), "not below the held folder");
  WriteFile(dir / "held/a.txt", "a");
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "held/sub").c_str()), 0);
  PosixFileSystem fs;
  ASSERT_TRUE(fs.HoldOutputRoot(dir / "held").ok());
  // The file behind the link would qualify for removal by its name, owner and ended writer; only
  // the way to it, out of the held folder, keeps it.
  EXPECT_EQ(fs.RemoveStaleTemporaries(dir / "held/sub"), 0u);
  EXPECT_TRUE(Exists(dir / ("elsewhere/" + name)));
}

// What a drop into folders holding stale temporaries says and leaves; a preview removes none.
TEST(StaleTemporaries, ADropRemovesThoseOfTheFoldersItWritesIntoAndSaysSo) {
  TempDir dir;
  WriteFile(dir / "FooApp/Foo.cpp", "Foo\n");
  WriteFile(dir / "FooApp/sub/Foo.h", "Foo\n");
  WriteFile(dir / "BarApp/sub/Bar.h", "old\n");
  const std::string stale = TemporaryNameOf({EndedPid(), 4242}, 0);
  WriteFile(dir / ("BarApp/sub/" + stale), "left by a kill");
  WriteFile(dir / ("BarApp/" + stale), "left by a kill");
  // A different last part gives BarApp a second stale name, hence the counts of 2 for BarApp and 1
  // for BarApp/sub below.
  WriteFile(dir / ("BarApp/" + TemporaryNameOf({EndedPid(), 4242}, 1)), "left by a kill");
  const std::vector<std::string> args = {testing::CliPath(), "--from", "Foo",         "--to", "Bar",
                                         "--answer",         "all",    dir / "FooApp"};
  std::vector<std::string> preview = args;
  // Inserted at index 1, so that the program's path stays first. The preview has to run before the
  // real drop, which removes the files it must leave alone.
  preview.insert(preview.begin() + 1, "--dry-run");
  const testing::ProgramResult previewed = testing::RunProgram(preview);
  EXPECT_EQ(previewed.status, 0) << previewed.err;
  EXPECT_EQ(previewed.err.find("stale"), std::string::npos) << previewed.err;
  EXPECT_TRUE(Exists(dir / ("BarApp/sub/" + stale)));

  const testing::ProgramResult run = testing::RunProgram(args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("zandrel-cli: removed 2 stale temporary files in " + dir / "BarApp\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("zandrel-cli: removed 1 stale temporary files in " + dir / "BarApp/sub\n"),
            std::string::npos)
      << run.err;
  // The exact listings show that the stale files are gone and that the run left no temporary of
  // its own.
  EXPECT_EQ(testing::NamesIn(dir / "BarApp"), (std::vector<std::string>{"Bar.cpp", "sub"}));
  EXPECT_EQ(testing::NamesIn(dir / "BarApp/sub"), (std::vector<std::string>{"Bar.h"}));
  EXPECT_EQ(ReadFile(dir / "BarApp/sub/Bar.h"), "Bar\n");
}

}  // namespace
}  // namespace zandrel
