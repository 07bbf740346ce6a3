// An existing file is replaced whole through a temporary beside it, or stays as it was; a new
// file is made where nothing was.
#include <gtest/gtest.h>
#include <windows.h>
#undef CopyFile

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/stale_temporaries.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "tests/win32/support/win_files.h"

namespace zandrel {
namespace {

using testing::GetFile;
using testing::Names;
using testing::PutFile;
using testing::WinTempDir;

// True for the name of a temporary of this process: ".zandrel-PID-START-COUNTER".
bool IsTemporaryName(const std::wstring& name) {
  const std::optional<std::string> ascii = BytesOf(name, CP_UTF8);
  return ascii && WriterOfTemporary(*ascii) == ThisWriter();
}

// Holds a file open for reading without sharing deletion, so nothing can be moved over it.
class Busy {
 public:
  explicit Busy(const std::wstring& path)
      : handle_(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Busy() {
    if (ok()) ::CloseHandle(handle_);
  }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

struct Fixture {
  Win32FileSystem fs{SystemCodePage(), nullptr};
  WinTempDir dir;
  std::string Path(const char* name) const { return dir.bytes() + "\\" + name; }
};

// The bytes go to one temporary in the same folder until Close() puts them in place.
TEST(ReplacedOutputs, TheBytesWaitInATemporaryBeside) {
  Fixture f;
  ASSERT_TRUE(PutFile(f.dir / L"old.txt", "old bytes"));
  auto out = f.fs.OpenWrite(f.Path("old.txt"), 0644);
  ASSERT_TRUE(out.ok()) << out.status().ToString();
  EXPECT_TRUE((*out)->Replaces());
  ASSERT_TRUE((*out)->Write(std::string(300 * 1024, 'n')).ok());  // past the write buffer
  const std::vector<std::wstring> during = Names(f.dir.wide());
  ASSERT_EQ(during.size(), 2u);
  EXPECT_TRUE(IsTemporaryName(during[0])) << BytesOf(during[0], CP_UTF8).value_or("?");
  EXPECT_EQ(during[1], L"old.txt");
  EXPECT_EQ(GetFile(f.dir / L"old.txt"), "old bytes");
  ASSERT_TRUE((*out)->Close().ok());
  EXPECT_EQ(GetFile(f.dir / L"old.txt"), std::string(300 * 1024, 'n'));
  EXPECT_EQ(Names(f.dir.wide()), std::vector<std::wstring>{L"old.txt"});
}

// However a replacement ends without Close() succeeding, the old file keeps its bytes and no
// temporary is left; a new file keeps what it was given.
TEST(ReplacedOutputs, AnUnfinishedReplacementLeavesTheOldFile) {
  enum class End { kAbandon, kDestroy, kCloseOverABusyFile };
  const struct {
    const char* what;
    End end;
    bool existed;
    bool close_fails;
    std::optional<std::string> after;
  } cases[] = {
      {"abandoned", End::kAbandon, true, false, "old"},
      {"dropped without a close", End::kDestroy, true, false, "old"},
      {"moved over a file in use", End::kCloseOverABusyFile, true, true, "old"},
      {"a new file abandoned", End::kAbandon, false, false, "written"},
      {"a new file dropped", End::kDestroy, false, false, "written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    if (c.existed) {
      ASSERT_TRUE(PutFile(f.dir / L"out.txt", "old"));
    }
    auto out = f.fs.OpenWrite(f.Path("out.txt"), 0644);
    ASSERT_TRUE(out.ok()) << out.status().ToString();
    EXPECT_EQ((*out)->Replaces(), c.existed);
    ASSERT_TRUE((*out)->Write("written").ok());
    if (c.end == End::kAbandon) {
      (*out)->Abandon();
    } else if (c.end == End::kDestroy) {
      out->reset();
    } else {
      const Busy busy(f.dir / L"out.txt");
      ASSERT_TRUE(busy.ok());
      const Status closed = (*out)->Close();
      EXPECT_FALSE(closed.ok());
      EXPECT_EQ(closed.action(), FsAction::kWrite);
      EXPECT_EQ(closed.path(), f.Path("out.txt"));
      EXPECT_FALSE(closed.reason().empty());
    }
    EXPECT_EQ(GetFile(f.dir / L"out.txt"), c.after);
    EXPECT_EQ(Names(f.dir.wide()), std::vector<std::wstring>{L"out.txt"});
  }
}

// A copy onto a file in use fails on the destination and leaves it whole.
TEST(ReplacedOutputs, ACopyThatCannotBePutInPlaceLeavesTheDestination) {
  Fixture f;
  ASSERT_TRUE(PutFile(f.dir / L"a.ico", "new icon"));
  ASSERT_TRUE(PutFile(f.dir / L"b.ico", "old icon"));
  {
    const Busy busy(f.dir / L"b.ico");
    ASSERT_TRUE(busy.ok());
    const Status copied = f.fs.CopyFile(f.Path("a.ico"), f.Path("b.ico"));
    EXPECT_FALSE(copied.ok());
    EXPECT_EQ(copied.action(), FsAction::kWrite);
    EXPECT_EQ(copied.path(), f.Path("b.ico"));
  }
  EXPECT_EQ(GetFile(f.dir / L"b.ico"), "old icon");
  EXPECT_EQ(Names(f.dir.wide()), (std::vector<std::wstring>{L"a.ico", L"b.ico"}));
  ASSERT_TRUE(f.fs.CopyFile(f.Path("a.ico"), f.Path("b.ico")).ok());
  EXPECT_EQ(GetFile(f.dir / L"b.ico"), "new icon");
}

// A hidden or system file is replaced and stays hidden or system.
TEST(ReplacedOutputs, AReplacedFileKeepsItsHiddenAndSystemMarks) {
  for (const DWORD marks : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM},
                            DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
    SCOPED_TRACE(marks);
    Fixture f;
    ASSERT_TRUE(PutFile(f.dir / L"$a.cpp", "old contents"));
    ASSERT_TRUE(::SetFileAttributesW((f.dir / L"$a.cpp").c_str(), marks));
    auto out = f.fs.OpenWrite(f.Path("$a.cpp"), 0644);
    ASSERT_TRUE(out.ok()) << out.status().ToString();
    ASSERT_TRUE((*out)->Write("new").ok());
    ASSERT_TRUE((*out)->Close().ok());
    EXPECT_EQ(GetFile(f.dir / L"$a.cpp"), "new");
    const DWORD attributes = ::GetFileAttributesW((f.dir / L"$a.cpp").c_str());
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), marks);
    EXPECT_EQ(Names(f.dir.wide()), std::vector<std::wstring>{L"$a.cpp"});
    ::SetFileAttributesW((f.dir / L"$a.cpp").c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// A read-only file is replaced where the system lets it be moved over (Wine) and refused where
// it does not (Windows); either way it is whole and nothing is left beside it.
TEST(ReplacedOutputs, AReadOnlyFileIsReplacedWholeOrNotAtAll) {
  Fixture f;
  ASSERT_TRUE(PutFile(f.dir / L"ro.txt", "old"));
  ASSERT_TRUE(::SetFileAttributesW((f.dir / L"ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  auto out = f.fs.OpenWrite(f.Path("ro.txt"), 0644);
  ASSERT_TRUE(out.ok()) << out.status().ToString();
  ASSERT_TRUE((*out)->Write("new").ok());
  const Status closed = (*out)->Close();
  EXPECT_EQ(GetFile(f.dir / L"ro.txt"), closed.ok() ? "new" : "old") << closed.ToString();
  EXPECT_EQ(Names(f.dir.wide()), std::vector<std::wstring>{L"ro.txt"});
  ::SetFileAttributesW((f.dir / L"ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A query gives a file's size and its change time; a folder has no size.
TEST(ReplacedOutputs, QueriesGiveSizeAndChangeTime) {
  Fixture f;
  ASSERT_TRUE(PutFile(f.dir / L"f.txt", std::string(12345, 'x')));
  ASSERT_TRUE(testing::MakeFolder(f.dir / L"sub"));
  for (const bool entry : {false, true}) {
    SCOPED_TRACE(entry);
    const auto file = entry ? f.fs.QueryEntry(f.Path("f.txt")) : f.fs.Query(f.Path("f.txt"));
    const auto folder = entry ? f.fs.QueryEntry(f.Path("sub")) : f.fs.Query(f.Path("sub"));
    ASSERT_TRUE(file && folder);
    EXPECT_EQ(file->size, 12345u);
    EXPECT_GT(file->change_time, 0);
    EXPECT_EQ(folder->size, 0u);
    EXPECT_GT(folder->change_time, 0);
  }
  FILE_BASIC_INFO basic{};
  HANDLE handle = ::CreateFileW((f.dir / L"f.txt").c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic));
  ::CloseHandle(handle);
  EXPECT_EQ(f.fs.Query(f.Path("f.txt"))->change_time, basic.ChangeTime.QuadPart);
  ASSERT_TRUE(PutFile(f.dir / L"f.txt", "short"));
  EXPECT_EQ(f.fs.Query(f.Path("f.txt"))->size, 5u);
}

}  // namespace
}  // namespace zandrel
