// The temporaries that a writer killed before its Close() leaves beside an output, on Windows:
// named after their writer, and removed by the next sweep of their folder only when that writer
// is gone and no one has them open.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/win32/stale_temporaries.h"
#undef CopyFile

#include <functional>
#include <string>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "tests/win32/support/win_files.h"

namespace zandrel {
namespace {

using testing::Exists;
using testing::PutFile;
using testing::WinTempDir;

// Widens each char by itself without any code page, which is right only for ASCII names.
std::wstring WideName(const std::string& name) { return std::wstring(name.begin(), name.end()); }

// A process of zandrel-cli, started suspended: alive until Stop().
class OtherProcess {
 public:
  // With suspended true the main thread never runs, so the process cannot exit by itself before
  // Stop(). With false it is ended and waited for before the constructor returns, so writer() then
  // names a process that is already gone.
  explicit OtherProcess(bool suspended) {
    // The quotes keep a program path with spaces in one piece. The string is not const because
    // CreateProcessW may write to the command line it is given.
    std::wstring command = L"\"" + testing::CliProgram() + L"\" --version";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                                suspended ? CREATE_SUSPENDED : 0, nullptr, nullptr, &startup,
                                &process_) != 0;
    EXPECT_TRUE(started_);
    FILETIME created, exited, kernel, user;
    // The times are read while the process handle is still open, since Stop() closes it.
    // GetProcessTimes needs all four outputs, though only the creation time is used.
    if (started_ && ::GetProcessTimes(process_.hProcess, &created, &exited, &kernel, &user)) {
      // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
      // A high part of 1 and a low part of 2 give 0x100000002.
      writer_ = {
          static_cast<long>(process_.dwProcessId),
          (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime};
    }
    if (!suspended) Stop();
  }
  ~OtherProcess() { Stop(); }
  // Ends the process (when it still runs) and waits for it.
  void Stop() {
    // Lets the destructor follow an explicit Stop() without closing the handles twice. Termination
    // is only requested by TerminateProcess, so the wait after it is what makes the process surely
    // gone on return.
    if (!started_) return;
    ::TerminateProcess(process_.hProcess, 0);
    ::WaitForSingleObject(process_.hProcess, INFINITE);
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
    started_ = false;
  }
  // The id and creation time are copied at the start, so they can still be read after Stop().
  const TemporaryWriter& writer() const { return writer_; }

 private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
  TemporaryWriter writer_;
};

TEST(StaleTemporariesWin32, ANameCarriesThisProcessAndItsCreationTime) {
  const TemporaryWriter me = ThisWriter();
  EXPECT_EQ(me.pid, static_cast<long>(::GetCurrentProcessId()));
  EXPECT_NE(me.start, 0u);
  const std::wstring name = NewTemporaryName();
  // The name is parsed back to the same pair, which shows that making and reading names agree.
  // Narrowing each character is lossless only while names are ASCII.
  EXPECT_EQ(WriterOfTemporary(std::string(name.begin(), name.end())), me);
  EXPECT_TRUE(WriterRuns(me));
}

TEST(StaleTemporariesWin32, OnlyFilesOfWritersGoneAreRemoved) {
  const TemporaryWriter me = ThisWriter();
  const struct {
    const char* what;
    // A function rather than a ready name, because each case gets its own folder, made only when
    // the loop reaches it.
    std::function<std::wstring(const WinTempDir& dir)> make;  // returns the entry's name
    bool removed;
  } cases[] = {
      {"this process's",
       [](const WinTempDir& dir) {
         const std::wstring name = NewTemporaryName();
         EXPECT_TRUE(PutFile(dir / name, "being written"));
         return name;
       },
       false},
      {"an ended process's",
       [](const WinTempDir& dir) {
         // The temporary OtherProcess has ended by the time its constructor returns, and it lives
         // to the end of this statement, so the reference from writer() is valid while the name is
         // built.
         const std::wstring name = WideName(TemporaryNameOf(OtherProcess(false).writer(), 0));
         EXPECT_TRUE(PutFile(dir / name, "left by a kill"));
         return name;
       },
       true},
      {"one of a process with the writer's id but another creation time",
       [me](const WinTempDir& dir) {
         // The id belongs to a running process, this one, but the start differs by 1. Windows
         // reuses process ids, so an id alone must not keep a file.
         const std::wstring name = WideName(TemporaryNameOf({me.pid, me.start + 1}, 0));
         EXPECT_TRUE(PutFile(dir / name, "left by a kill"));
         return name;
       },
       true},
      {"a folder named as an ended process's",
       [](const WinTempDir& dir) {
         // The name is well formed and its writer is gone, so being a folder is all that sets this
         // entry apart from the removed file above.
         const std::wstring name = WideName(TemporaryNameOf(OtherProcess(false).writer(), 1));
         EXPECT_TRUE(testing::MakeFolder(dir / name));
         return name;
       },
       false},
      {"an earlier version's, which names no writer",
       [](const WinTempDir& dir) {
         const std::wstring name = L".zandrel-0123456789abcdef";
         EXPECT_TRUE(PutFile(dir / name, "old"));
         return name;
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WinTempDir dir;
    const std::wstring name = c.make(dir);
    Win32FileSystem fs(SystemCodePage(), nullptr);
    ASSERT_TRUE(fs.HoldOutputRoot(dir.bytes()).ok());
    EXPECT_EQ(fs.RemoveStaleTemporaries(dir.bytes()), c.removed ? 1u : 0u);
    fs.ReleaseOutputRoots();
    // The entry itself is checked as well as the count, so a sweep that reports one number and
    // does another is caught.
    EXPECT_EQ(Exists(dir / name), !c.removed);
  }
}

TEST(StaleTemporariesWin32, ALiveWritersIsKeptUntilItEnds) {
  WinTempDir dir;
  ASSERT_TRUE(testing::MakeFolder(dir / L"sub"));
  OtherProcess other(true);
  const std::wstring name = WideName(TemporaryNameOf(other.writer(), 0));
  ASSERT_TRUE(PutFile(dir / (L"sub\\" + name), "being written"));
  Win32FileSystem fs(SystemCodePage(), nullptr);
  ASSERT_TRUE(fs.HoldOutputRoot(dir.bytes()).ok());
  const std::string sub = dir.bytes() + "\\sub";
  // The same file system object sweeps the same folder twice, and only the writer's end comes
  // between, so the changed result can come from nothing else.
  EXPECT_EQ(fs.RemoveStaleTemporaries(sub), 0u);
  EXPECT_TRUE(Exists(dir / (L"sub\\" + name)));
  // Stop() waits for the process to end; without that the second sweep could still find the writer
  // running.
  other.Stop();
  EXPECT_EQ(fs.RemoveStaleTemporaries(sub), 1u);
  EXPECT_FALSE(Exists(dir / (L"sub\\" + name)));
}

TEST(StaleTemporariesWin32, OneStillOpenIsKept) {
  WinTempDir dir;
  const std::wstring name = WideName(TemporaryNameOf(OtherProcess(false).writer(), 0));
  ASSERT_TRUE(PutFile(dir / name, "open"));
  // The writer has ended, so only this handle speaks for keeping the file. It does not share
  // deletion, and Windows refuses to delete a file while such a handle is open.
  HANDLE open = ::CreateFileW((dir / name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  Win32FileSystem fs(SystemCodePage(), nullptr);
  EXPECT_EQ(fs.RemoveStaleTemporaries(dir.bytes()), 0u);
  ::CloseHandle(open);
  EXPECT_TRUE(Exists(dir / name));
}

}  // namespace
}  // namespace zandrel
