// Below a held root, every folder on the way to an output is checked to be no link and is held
// so that it can be neither renamed nor removed meanwhile; the cache holds the way used last.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>
#undef CopyFile

#include <cstring>
#include <string>
#include <vector>

#include "platform/held_folders.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_folder_opener.h"
#include "tests/win32/support/win_files.h"

namespace zandrel {
namespace {

using testing::GetFile;
using testing::MakeFolder;
using testing::Names;
using testing::PutFile;
using testing::WinTempDir;

struct Fixture {
  Win32FileSystem fs{SystemCodePage(), nullptr};
  WinTempDir dir;
  std::string Path(const char* relative) const { return dir.bytes() + "\\" + relative; }
  Status Write(const std::string& path, const std::string& bytes) {
    auto out = fs.OpenWrite(path, 0644);
    if (!out.ok()) return out.status();
    if (Status written = (*out)->Write(bytes); !written.ok()) return written;
    return (*out)->Close();
  }
};

// Whether the folder `from` can be renamed to `to` now; a folder that was renamed is put back.
bool CanRename(const std::wstring& from, const std::wstring& to) {
  if (!::MoveFileW(ExtendedPath(from).c_str(), ExtendedPath(to).c_str())) {
    const DWORD error = ::GetLastError();
    EXPECT_TRUE(error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) << error;
    return false;
  }
  EXPECT_TRUE(::MoveFileW(ExtendedPath(to).c_str(), ExtendedPath(from).c_str()));
  return true;
}

TEST(HeldFolders, FoldersOnTheWayCannotBeRenamedWhileHeld) {
  Fixture f;
  ASSERT_TRUE(MakeFolder(f.dir / L"root"));
  ASSERT_TRUE(f.fs.HoldOutputRoot(f.Path("root")).ok());
  ASSERT_TRUE(f.fs.CreateFolder(f.Path("root\\a")).ok());
  ASSERT_TRUE(f.fs.CreateFolder(f.Path("root\\a\\b")).ok());
  ASSERT_TRUE(f.Write(f.Path("root\\a\\b\\x.txt"), "x").ok());
  for (const wchar_t* folder : {L"root", L"root\\a", L"root\\a\\b"}) {
    SCOPED_TRACE(BytesOf(folder, CP_UTF8).value_or("?"));
    EXPECT_FALSE(CanRename(f.dir / folder, f.dir / folder + L"-moved"));
  }
  // What lies outside every root, and the file written, stay free.
  ASSERT_TRUE(MakeFolder(f.dir / L"outside"));
  ASSERT_TRUE(f.Write(f.Path("outside\\y.txt"), "y").ok());
  EXPECT_TRUE(CanRename(f.dir / L"outside", f.dir / L"outside-moved"));
  EXPECT_TRUE(CanRename(f.dir / L"root\\a\\b\\x.txt", f.dir / L"root\\a\\b\\z.txt"));
  f.fs.ReleaseOutputRoots();
  for (const wchar_t* folder : {L"root\\a\\b", L"root\\a", L"root"}) {
    SCOPED_TRACE(BytesOf(folder, CP_UTF8).value_or("?"));
    EXPECT_TRUE(CanRename(f.dir / folder, f.dir / folder + L"-moved"));
  }
  EXPECT_EQ(GetFile(f.dir / L"root\\a\\b\\x.txt"), "x");
}

// The cache keeps the way of the last call: a folder left by a later call is let go.
TEST(HeldFolders, TheWayUsedLastIsHeld) {
  Fixture f;
  for (const wchar_t* folder : {L"a", L"a\\b", L"c", L"c\\d"})
    ASSERT_TRUE(MakeFolder(f.dir / folder));
  ASSERT_TRUE(f.fs.HoldOutputRoot(f.dir.bytes()).ok());
  ASSERT_TRUE(f.Write(f.Path("a\\b\\x.txt"), "x").ok());
  EXPECT_FALSE(CanRename(f.dir / L"a\\b", f.dir / L"a\\b2"));
  ASSERT_TRUE(f.Write(f.Path("c\\d\\y.txt"), "y").ok());
  EXPECT_FALSE(CanRename(f.dir / L"c\\d", f.dir / L"c\\d2"));
  EXPECT_TRUE(CanRename(f.dir / L"a\\b", f.dir / L"a\\b2"));
  EXPECT_TRUE(CanRename(f.dir / L"a", f.dir / L"a2"));
  // A query of an entry takes the way too.
  ASSERT_TRUE(f.fs.QueryEntry(f.Path("a\\b\\x.txt")));
  EXPECT_FALSE(CanRename(f.dir / L"a\\b", f.dir / L"a\\b2"));
  EXPECT_TRUE(CanRename(f.dir / L"c\\d", f.dir / L"c\\d2"));
  f.fs.ReleaseOutputRoots();
}

// A held folder can still be removed through the file system, which lets go of it first,
// whatever the case of its spelling; a root that was not removed is held again.
TEST(HeldFolders, RemovingAHeldFolderLetsGoOfItFirst) {
  Fixture f;
  ASSERT_TRUE(MakeFolder(f.dir / L"root"));
  ASSERT_TRUE(f.fs.HoldOutputRoot(f.Path("root")).ok());
  ASSERT_TRUE(f.fs.CreateFolder(f.Path("root\\Sub")).ok());
  ASSERT_TRUE(f.fs.CreateFolder(f.Path("root\\Sub\\deeper")).ok());
  ASSERT_TRUE(f.Write(f.Path("root\\Sub\\deeper\\x.txt"), "x").ok());
  ASSERT_TRUE(f.Write(f.Path("root\\y.txt"), "y").ok());
  ASSERT_TRUE(f.fs.Remove(f.Path("root\\Sub\\deeper\\x.txt")).ok());
  EXPECT_TRUE(f.fs.RemoveFolder(f.Path("root\\Sub\\deeper")).ok());
  EXPECT_TRUE(f.fs.RemoveFolder(f.Path("root\\SUB")).ok());
  const Status full = f.fs.RemoveFolder(f.Path("root"));
  EXPECT_FALSE(full.ok());
  EXPECT_EQ(full.action(), FsAction::kRemove);
  EXPECT_FALSE(CanRename(f.dir / L"root", f.dir / L"root-moved"));
  ASSERT_TRUE(f.fs.Remove(f.Path("root\\y.txt")).ok());
  EXPECT_TRUE(f.fs.RemoveFolder(f.Path("root")).ok());
  EXPECT_TRUE(Names(f.dir.wide()).empty());
  f.fs.ReleaseOutputRoots();
}

// A file or a missing folder on the way fails the call with its action and path.
TEST(HeldFolders, WhatIsNoFolderOnTheWayFailsTheCall) {
  Fixture f;
  ASSERT_TRUE(PutFile(f.dir / L"file.txt", "f"));
  ASSERT_TRUE(f.fs.HoldOutputRoot(f.dir.bytes()).ok());
  const std::string through_file = f.Path("file.txt\\x.txt");
  const std::string missing = f.Path("missing\\x.txt");
  const struct {
    const char* what;
    Status status;
    FsAction action;
    std::string path;
  } cases[] = {
      {"write through a file", f.Write(through_file, "x"), FsAction::kWrite, through_file},
      {"folder below a file", f.fs.CreateFolder(through_file), FsAction::kCreateFolder,
       through_file},
      {"write below a missing folder", f.Write(missing, "x"), FsAction::kWrite, missing},
      {"copy below a missing folder", f.fs.CopyFile(f.Path("file.txt"), missing), FsAction::kWrite,
       missing},
      {"remove below a missing folder", f.fs.Remove(missing), FsAction::kRemove, missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.status.ok());
    EXPECT_EQ(c.status.action(), c.action);
    EXPECT_EQ(c.status.path(), c.path);
    EXPECT_FALSE(c.status.reason().empty());
  }
  EXPECT_EQ(cases[2].status.code(), FsCode::kNotFound);
  // A folder is made below the root as anywhere: not where something is.
  const Status over_file = f.fs.CreateFolder(f.Path("file.txt"));
  EXPECT_EQ(over_file.code(), FsCode::kExists);
  EXPECT_EQ(over_file.action(), FsAction::kCreateFolder);
  EXPECT_FALSE(over_file.reason().empty());
  EXPECT_FALSE(f.fs.QueryEntry(missing));
  EXPECT_EQ(GetFile(f.dir / L"file.txt"), "f");
  EXPECT_EQ(Names(f.dir.wide()), std::vector<std::wstring>{L"file.txt"});
  f.fs.ReleaseOutputRoots();
}

// Below the folders the cache keeps, the way is still checked, and held for the call alone.
TEST(HeldFolders, WaysDeeperThanTheCacheAreHeldForTheCall) {
  WinTempDir dir;
  std::wstring path = dir.wide();
  std::vector<std::wstring> levels;
  for (const wchar_t* name : {L"a", L"b", L"c", L"d", L"e"}) {
    path += L"\\";
    path += name;
    levels.push_back(path);
    ASSERT_TRUE(MakeFolder(path));
  }
  Win32FolderOpener opener(SystemCodePage());
  HeldFolders<wchar_t> held(opener, {.max_held = 3, .whole_way = true});
  const std::wstring root = ExtendedPath(dir.wide());
  held.Hold(root, *OpenHeldRoot(root, FsAction::kWrite, dir.bytes(), SystemCodePage()), false);
  {
    const auto way = held.Reach(ExtendedPath(path + L"\\x.txt"), FsAction::kWrite, "x.txt");
    EXPECT_TRUE(way.ok() && way->below_root());
    for (const std::wstring& level : levels) {
      SCOPED_TRACE(BytesOf(level, CP_UTF8).value_or("?"));
      EXPECT_FALSE(CanRename(level, level + L"-moved"));
    }
  }
  // The cache keeps a, b and c; d and e went with the call.
  EXPECT_FALSE(CanRename(levels[2], levels[2] + L"-moved"));
  EXPECT_TRUE(CanRename(levels[3], levels[3] + L"-moved"));
  EXPECT_TRUE(CanRename(levels[4], levels[4] + L"-moved"));
  // A path below no root is not looked at (a sibling whose name starts alike is no child), and a
  // file on the way is no folder.
  const auto other =
      held.Reach(ExtendedPath(dir.wide() + L"-other\\missing\\x.txt"), FsAction::kWrite, "x");
  EXPECT_TRUE(other.ok() && !other->below_root());
  ASSERT_TRUE(PutFile(levels[1] + L"\\f", "f"));
  const auto refusal = held.Reach(ExtendedPath(levels[1] + L"\\f\\x.txt"), FsAction::kWrite, "x");
  ASSERT_FALSE(refusal.ok());
  EXPECT_EQ(refusal.status().reason(), ErrorText(ERROR_DIRECTORY, SystemCodePage()));
  EXPECT_EQ(refusal.status().code(), FsCode::kSystem);
  held.Release();
  EXPECT_TRUE(CanRename(levels[0], levels[0] + L"-moved"));
}

// A junction (a link to a folder) made with FSCTL_SET_REPARSE_POINT; false where the system
// cannot make one (Wine 8 answers ERROR_NOT_SUPPORTED).
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
  if (!MakeFolder(link)) return false;
  HANDLE handle = ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const std::wstring substitute = L"\\??\\" + target;
  // The mount-point reparse buffer: tag, length, reserved, then the two names' offsets and
  // lengths in bytes, then the names, each ended by a null.
  std::vector<char> buffer(8 + 8 + (substitute.size() + target.size() + 2) * sizeof(wchar_t));
  const auto put16 = [&](std::size_t at, std::size_t value) {
    const WORD word = static_cast<WORD>(value);
    std::memcpy(buffer.data() + at, &word, sizeof word);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(buffer.data(), &tag, sizeof tag);
  put16(4, buffer.size() - 8);
  const std::size_t substitute_bytes = substitute.size() * sizeof(wchar_t);
  put16(8, 0);
  put16(10, substitute_bytes);
  put16(12, substitute_bytes + sizeof(wchar_t));
  put16(14, target.size() * sizeof(wchar_t));
  std::memcpy(buffer.data() + 16, substitute.data(), substitute_bytes);
  std::memcpy(buffer.data() + 16 + substitute_bytes + sizeof(wchar_t), target.data(),
              target.size() * sizeof(wchar_t));
  DWORD returned = 0;
  const bool made =
      ::DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                        static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr) != 0;
  ::CloseHandle(handle);
  if (!made) ::RemoveDirectoryW(link.c_str());
  return made;
}

// A junction on the way, or at the output itself, is refused and what it leads to stays empty.
TEST(HeldFolders, AJunctionOnTheWayIsRefused) {
  Fixture f;
  ASSERT_TRUE(MakeFolder(f.dir / L"target"));
  if (!MakeJunction(f.dir / L"j", f.dir / L"target")) {
    GTEST_SKIP() << "no junctions here (error " << ::GetLastError() << ")";
  }
  ASSERT_TRUE(PutFile(f.dir / L"source.txt", "s"));
  ASSERT_TRUE(f.fs.HoldOutputRoot(f.dir.bytes()).ok());
  const std::string below = f.Path("j\\x.txt");
  const Status written = f.Write(below, "x");
  EXPECT_EQ(written.code(), FsCode::kNotRegularFile);
  EXPECT_EQ(written.reason(), "a folder on the way (j) is a link, which is not followed");
  EXPECT_EQ(f.fs.CopyFile(f.Path("source.txt"), below).code(), FsCode::kNotRegularFile);
  EXPECT_EQ(f.fs.CreateFolder(f.Path("j\\sub")).code(), FsCode::kNotRegularFile);
  EXPECT_FALSE(f.fs.QueryEntry(below));
  const Status at_link = f.Write(f.Path("j"), "x");
  EXPECT_EQ(at_link.code(), FsCode::kNotRegularFile);
  EXPECT_EQ(at_link.reason(), "it is a link, which is not followed");
  EXPECT_TRUE(Names(f.dir / L"target").empty());
  f.fs.ReleaseOutputRoots();
  ::RemoveDirectoryW((f.dir / L"j").c_str());
}

// Below a held root of sources, the folders on the way to what is read or listed are held too, so
// that none of them can be swapped for a link meanwhile; let go, they are free again.
TEST(HeldFolders, SourcesAreReadThroughHeldFolders) {
  Fixture f;
  ASSERT_TRUE(MakeFolder(f.dir / L"src"));
  ASSERT_TRUE(MakeFolder(f.dir / L"src\\a"));
  ASSERT_TRUE(MakeFolder(f.dir / L"src\\a\\b"));
  ASSERT_TRUE(MakeFolder(f.dir / L"src\\c"));
  ASSERT_TRUE(PutFile(f.dir / L"src\\a\\b\\x.txt", "x"));
  ASSERT_TRUE(f.fs.HoldSourceRoot(f.Path("src")).ok());
  const auto read = f.fs.ReadWhole(f.Path("src\\a\\b\\x.txt"));
  ASSERT_TRUE(read.ok()) << read.status().ToString();
  EXPECT_EQ(*read, "x");
  EXPECT_FALSE(CanRename(f.dir / L"src\\a\\b", f.dir / L"src\\a\\b-moved"));
  const auto listed = f.fs.ListFolder(f.Path("src\\c"));
  ASSERT_TRUE(listed.ok()) << listed.status().ToString();
  EXPECT_FALSE(CanRename(f.dir / L"src\\a", f.dir / L"src\\a-moved"));  // the chain stays
  EXPECT_TRUE(CanRename(f.dir / L"src\\c", f.dir / L"src\\c-moved"));   // listed, not on a way
  const auto info = f.fs.Query(f.Path("src\\a\\b\\x.txt"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->kind, EntryKind::kFile);
  EXPECT_EQ(info->size, 1u);
  f.fs.ReleaseSourceRoots();
  EXPECT_TRUE(CanRename(f.dir / L"src\\a\\b", f.dir / L"src\\a\\b-moved"));
  EXPECT_TRUE(CanRename(f.dir / L"src", f.dir / L"src-moved"));
}

// A source folder swapped for a junction once the root is held is not read through: neither
// what lies below it, nor its listing.
TEST(HeldFolders, ASourceFolderSwappedForAJunctionIsNotReadThrough) {
  Fixture f;
  ASSERT_TRUE(MakeFolder(f.dir / L"src"));
  ASSERT_TRUE(MakeFolder(f.dir / L"src\\sub"));
  ASSERT_TRUE(MakeFolder(f.dir / L"outside"));
  ASSERT_TRUE(PutFile(f.dir / L"outside\\secret.txt", "secret"));
  ASSERT_TRUE(f.fs.HoldSourceRoot(f.Path("src")).ok());
  ASSERT_TRUE(::RemoveDirectoryW((f.dir / L"src\\sub").c_str()));
  if (!MakeJunction(f.dir / L"src\\sub", f.dir / L"outside")) {
    f.fs.ReleaseSourceRoots();
    GTEST_SKIP() << "no junctions here (error " << ::GetLastError() << ")";
  }
  const std::string below = f.Path("src\\sub\\secret.txt");
  const auto read = f.fs.OpenRead(below);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.status().code(), FsCode::kNotRegularFile);
  EXPECT_EQ(read.status().reason(), "a folder on the way (sub) is a link, which is not followed");
  EXPECT_FALSE(f.fs.CopyFile(below, f.Path("copy.txt")).ok());
  EXPECT_EQ(f.fs.ListFolder(f.Path("src\\sub")).status().code(), FsCode::kNotRegularFile);
  const auto queried = f.fs.Query(f.Path("src\\sub"));
  ASSERT_TRUE(queried);
  EXPECT_EQ(queried->kind, EntryKind::kOther);
  f.fs.ReleaseSourceRoots();
  ::RemoveDirectoryW((f.dir / L"src\\sub").c_str());
}

}  // namespace
}  // namespace zandrel
