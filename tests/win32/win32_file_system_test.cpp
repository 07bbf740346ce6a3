/*
 * Runs Win32FileSystem on real files in a temporary folder and checks the names, kinds, identities
 * and bytes it gives, and the Status a failure carries. Files are mostly put in place and read
 * back through the wide helpers, so the byte paths under test are not judged by themselves alone.
 * A test that touches the disk builds its own Fixture, whose callback gathers the Status of names
 * left out of a listing. Tests that need code page 932 or links skip where the system has none.
 */
#include "platform/win32/win32_file_system.h"

#include <gtest/gtest.h>
#include <windows.h>
#undef CopyFile

#include "platform/win32/wide_text.h"
#include "tests/win32/support/win_files.h"

namespace zandrel {
namespace {

using testing::Exists;
using testing::GetFile;
using testing::MakeFolder;
using testing::PutFile;
using testing::Sys;
using testing::Wide;
using testing::WinTempDir;

// A file system of the system code page that keeps what it left out.
struct Fixture {
  std::vector<Status> left_out;
  // The callback holds `this`, so a Fixture must stay where it was built: a copy would still
  // report into the first one. left_out is declared before fs so that it exists before fs and
  // outlives it.
  Win32FileSystem fs{SystemCodePage(), [this](const Status& s) { left_out.push_back(s); }};
  WinTempDir dir;
  // Sys fails the test for a name the code page lacks, so such names are reached through `dir /`
  // instead.
  std::string Path(std::string_view utf8_name) const { return dir.bytes() + "\\" + Sys(utf8_name); }
};

std::string ReadAll(FileSystem& fs, const std::string& path) {
  auto in = fs.OpenRead(path);
  EXPECT_TRUE(in.ok()) << in.status().ToString();
  if (!in.ok()) return {};
  std::string bytes;
  char buffer[4096];
  // Only a read of zero bytes is the end; a short read just goes round again.
  for (;;) {
    auto n = (*in)->Read(buffer, sizeof buffer);
    EXPECT_TRUE(n.ok());
    if (!n.ok() || *n == 0) break;
    bytes.append(buffer, *n);
  }
  return bytes;
}

TEST(Win32FileSystem, RulesOfThePlatform) {
  // The code pages are given outright, so the result does not depend on the system's own.
  Win32FileSystem fs(932, nullptr);
  EXPECT_EQ(fs.Rules().separator, '\\');
  EXPECT_EQ(fs.Rules().max_path, 255u);
  EXPECT_EQ(fs.Rules().code_page, CodePage::kShiftJis);
  EXPECT_EQ(Win32FileSystem(1252, nullptr).Rules().code_page, CodePage::SingleByte(1252));
}

// Shift-JIS names whose trail byte is '\' (表, ソ) or a letter (ア) are listed, opened and
// walked into as the names they are.
TEST(Win32FileSystem, ShiftJisNamesWithBackslashAndLetterTrailBytes) {
  // The expected names below are bytes of code page 932 and would spell other names elsewhere.
  if (SystemCodePage() != 932) GTEST_SKIP() << "needs code page 932 (LANG=ja_JP.UTF-8)";
  Fixture f;
  ASSERT_TRUE(PutFile(f.dir / Wide("表.txt"), "hyou"));
  ASSERT_TRUE(MakeFolder(f.dir / Wide("ソ")));
  ASSERT_TRUE(PutFile(f.dir / Wide("ソ\\ア.h"), "a"));
  const auto entries = f.fs.ListFolder(f.dir.bytes());
  ASSERT_TRUE(entries.ok()) << entries.status().ToString();
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].name, "\x83\x5C");  // ソ, sorted by bytes before 表
  EXPECT_EQ((*entries)[0].kind, EntryKind::kFolder);
  EXPECT_EQ((*entries)[1].name, "\x95\x5C.txt");
  EXPECT_EQ((*entries)[1].kind, EntryKind::kFile);
  // The path ends in 5C 95 5C ".txt": the first 5C separates, the second is the trail byte of 表.
  // Splitting at every 5C would look for ".txt" in a folder named by a lone 95.
  EXPECT_EQ(ReadAll(f.fs, f.dir.bytes() + "\\\x95\x5C.txt"), "hyou");
  const std::string folder = f.dir.bytes() + "\\\x83\x5C";
  EXPECT_TRUE(f.fs.IsFolder(folder));
  const auto inner = f.fs.ListFolder(folder);
  ASSERT_TRUE(inner.ok());
  ASSERT_EQ(inner->size(), 1u);
  EXPECT_EQ((*inner)[0].name, "\x83\x41.h");
  EXPECT_EQ(ReadAll(f.fs, folder + "\\\x83\x41.h"), "a");
  EXPECT_TRUE(f.left_out.empty());
}

// A name the code page cannot spell is listed refused with its reason, never as a name with "?".
TEST(Win32FileSystem, UnspellableNameIsLeftOutWithItsReason) {
  Fixture f;
  // The file is made by its wide name, as no byte path can name it.
  ASSERT_TRUE(PutFile(f.dir / Wide("표MyApp.txt"), "k"));
  ASSERT_TRUE(PutFile(f.dir / L"ok.txt", "o"));
  const auto entries = f.fs.ListFolder(f.dir.bytes());
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(entries->size(), 2u);
  std::size_t refused = 0;
  for (const FolderEntry& entry : *entries) {
    if (entry.refused.ok()) {
      EXPECT_EQ(entry.name, "ok.txt");
      continue;
    }
    ++refused;
    EXPECT_EQ(entry.kind, EntryKind::kOther);
    // The shown path holds '<' and '>', which Windows forbids in names, so it cannot be mistaken
    // for another file's path.
    EXPECT_EQ(entry.refused.path(), f.dir.bytes() + "\\<U+D45C>MyApp.txt");
  }
  EXPECT_EQ(refused, 1u);
  // The refusal arrives twice, in the entry and through the callback, and both must show the same
  // path.
  ASSERT_EQ(f.left_out.size(), 1u);
  EXPECT_EQ(f.left_out[0].action(), FsAction::kList);
  EXPECT_EQ(f.left_out[0].path(), f.dir.bytes() + "\\<U+D45C>MyApp.txt");
  EXPECT_NE(f.left_out[0].reason().find("cannot be spelled"), std::string::npos);
  // A path that is no text in the code page is refused, not guessed at.
  const auto bad = f.fs.OpenWrite(f.dir.bytes() + "\\\x81", 0644);
  // 0x81 is a lead byte without its trail in 932; other code pages may read it differently, so
  // nothing is asserted for them.
  if (SystemCodePage() == 932) {
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.status().code(), FsCode::kSystem);
  }
}

TEST(Win32FileSystem, PathsBeyondMaxPath) {
  Fixture f;
  std::string path = f.dir.bytes();
  // Six levels of 61 characters make 366, past MAX_PATH (260) however short the temporary folder's
  // path is, while each name stays far below the 255 allowed for one.
  for (int i = 0; i < 6; ++i) {
    path += "\\" + std::string(60, static_cast<char>('a' + i));
    ASSERT_TRUE(f.fs.CreateFolder(path).ok()) << path.size();
  }
  ASSERT_GT(path.size(), 300u);
  const std::string file = path + "\\MyApp.cpp";
  {
    auto out = f.fs.OpenWrite(file, 0644);
    ASSERT_TRUE(out.ok()) << out.status().ToString();
    // A stream in text mode would alter the line end or stop at 0x1A, so these bytes show that the
    // file is handled as binary.
    ASSERT_TRUE((*out)->Write("line\r\n\x1a tail").ok());
    ASSERT_TRUE((*out)->Close().ok());
  }
  EXPECT_EQ(ReadAll(f.fs, file), "line\r\n\x1a tail");
  ASSERT_TRUE(f.fs.CopyFile(file, file + ".copy").ok());
  EXPECT_EQ(ReadAll(f.fs, file + ".copy"), "line\r\n\x1a tail");
  const auto entries = f.fs.ListFolder(path);
  ASSERT_TRUE(entries.ok());
  EXPECT_EQ(entries->size(), 2u);
  EXPECT_TRUE(f.fs.Remove(file + ".copy").ok());
  EXPECT_FALSE(f.fs.Query(file + ".copy"));
}

TEST(Win32FileSystem, FailuresKeepActionCodeAndPath) {
  Fixture f;
  ASSERT_TRUE(PutFile(f.dir / L"a.txt", "a"));
  ASSERT_TRUE(MakeFolder(f.dir / L"sub"));
  const std::string a = f.Path("a.txt"), sub = f.Path("sub"), missing = f.Path("none.txt");
  // The calls run while the table is built, in the order listed, and the loop only compares their
  // results. Each must fail without changing a.txt or sub, because later rows use them again.
  struct Case {
    const char* what;
    Status status;
    // For a copy, action and path tell which side failed: a missing source is kRead with the
    // source's path, a bad destination kWrite with the destination's.
    FsAction action;
    FsCode code;
    std::string path;
  } cases[] = {
      {"read missing", f.fs.OpenRead(missing).status(), FsAction::kRead, FsCode::kNotFound,
       missing},
      {"read folder", f.fs.OpenRead(sub).status(), FsAction::kRead, FsCode::kNotRegularFile, sub},
      {"write folder", f.fs.OpenWrite(sub, 0644).status(), FsAction::kWrite,
       FsCode::kNotRegularFile, sub},
      {"folder exists", f.fs.CreateFolder(sub), FsAction::kCreateFolder, FsCode::kExists, sub},
      {"file exists", f.fs.CreateFolder(a), FsAction::kCreateFolder, FsCode::kExists, a},
      {"remove missing", f.fs.Remove(missing), FsAction::kRemove, FsCode::kNotFound, missing},
      {"list missing", f.fs.ListFolder(missing).status(), FsAction::kList, FsCode::kNotFound,
       missing},
      {"copy missing", f.fs.CopyFile(missing, a), FsAction::kRead, FsCode::kNotFound, missing},
      {"copy onto itself", f.fs.CopyFile(a, a), FsAction::kWrite, FsCode::kSameFile, a},
      {"copy onto a folder", f.fs.CopyFile(a, sub), FsAction::kWrite, FsCode::kNotRegularFile, sub},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.status.ok());
    EXPECT_EQ(c.status.action(), c.action);
    EXPECT_EQ(c.status.code(), c.code);
    EXPECT_EQ(c.status.path(), c.path);
    EXPECT_FALSE(c.status.reason().empty());
  }
  // a.txt was the destination of two refused copies; opening it for writing before the checks
  // would have emptied it.
  EXPECT_EQ(GetFile(f.dir / L"a.txt"), "a");
}

// Identity is the volume and the file index: the same for a listing, a query, another spelling
// of the path and a hard link; a copy onto a hard link of its source is refused untouched.
TEST(Win32FileSystem, IdentityAndSameFile) {
  Fixture f;
  ASSERT_TRUE(PutFile(f.dir / L"One.txt", "one"));
  ASSERT_TRUE(PutFile(f.dir / L"two.txt", "two"));
  const std::string one = f.Path("One.txt"), two = f.Path("two.txt");
  const auto entries = f.fs.ListFolder(f.dir.bytes());
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(entries->size(), 2u);
  const auto q1 = f.fs.Query(one), q2 = f.fs.Query(two);
  ASSERT_TRUE(q1 && q2);
  // The listing is sorted by bytes, so 'O' (4F) puts One.txt before two.txt (74).
  EXPECT_EQ((*entries)[0].id, q1->id);
  EXPECT_EQ((*entries)[1].id, q2->id);
  EXPECT_FALSE(q1->id == q2->id);
  EXPECT_TRUE(f.fs.SameFile(one, f.dir.bytes() + "/ONE.TXT"));
  EXPECT_FALSE(f.fs.SameFile(one, two));
  // Neither path exists, so there is no file index to compare; equal spellings must still count as
  // one file.
  EXPECT_TRUE(f.fs.SameFile(f.Path("new.txt"), f.Path("new.txt")));
  if (!::CreateHardLinkW((f.dir / L"link.txt").c_str(), (f.dir / L"One.txt").c_str(), nullptr)) {
    GTEST_SKIP() << "no hard links here";
  }
  EXPECT_TRUE(f.fs.SameFile(one, f.Path("link.txt")));
  // Both names share one set of data, so truncating the destination would destroy the source
  // before it was read.
  const Status copy = f.fs.CopyFile(one, f.Path("link.txt"));
  EXPECT_EQ(copy.code(), FsCode::kSameFile);
  EXPECT_EQ(GetFile(f.dir / L"One.txt"), "one");
}

TEST(Win32FileSystem, CopyReplacesTheDestinationByteForByte) {
  Fixture f;
  std::string binary;
  // The odd 7 bytes leave a short last piece for power-of-two buffers, and since 7 is odd, i * 7 %
  // 256 runs through all 256 byte values.
  for (int i = 0; i < 3 * 1024 * 1024 + 7; ++i) binary += static_cast<char>(i * 7 % 256);
  ASSERT_TRUE(PutFile(f.dir / L"a.bin", binary));
  // The old destination is 2 MiB longer, so a tail left behind would show.
  ASSERT_TRUE(PutFile(f.dir / L"b.bin", std::string(5 * 1024 * 1024, 'x')));
  ASSERT_TRUE(f.fs.CopyFile(f.Path("a.bin"), f.Path("b.bin")).ok());
  EXPECT_TRUE(GetFile(f.dir / L"b.bin") == binary);
}

// A link to a folder is listed as kOther and so never walked into; the link itself is kOther
// to QueryEntry and a folder to Query.
TEST(Win32FileSystem, LinksToFoldersAreNotDescended) {
  Fixture f;
  ASSERT_TRUE(MakeFolder(f.dir / L"target"));
  ASSERT_TRUE(PutFile(f.dir / L"target\\in.txt", "x"));
  if (!::CreateSymbolicLinkW((f.dir / L"link").c_str(), (f.dir / L"target").c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2)) {
    GTEST_SKIP() << "cannot make a symbolic link to a folder here (error " << ::GetLastError()
                 << ")";
  }
  // Wine 8 answers success and makes nothing.
  if (!Exists(f.dir / L"link")) GTEST_SKIP() << "CreateSymbolicLinkW made no link (Wine)";
  const auto entries = f.fs.ListFolder(f.dir.bytes());
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].name, "link");
  EXPECT_EQ((*entries)[0].kind, EntryKind::kOther);
  EXPECT_EQ((*entries)[1].kind, EntryKind::kFolder);
  const auto entry = f.fs.QueryEntry(f.Path("link"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->kind, EntryKind::kOther);
  // IsFolder follows the link, while the listing and QueryEntry describe the link itself. A walk
  // has to go by the latter, or a link to a parent folder would lead it round without end.
  EXPECT_TRUE(f.fs.IsFolder(f.Path("link")));
}

}  // namespace
}  // namespace zandrel

namespace zandrel {
namespace {

// A name Windows does not allow is refused: through "\\?\" a ':' would write a stream of
// another file, never the file named.
TEST(Win32FileSystem, NamesWindowsDoesNotAllowAreRefused) {
  Fixture f;
  // "a:b.cpp" would open a stream of this file, so it has to exist for the mistake to be possible.
  ASSERT_TRUE(PutFile(f.dir / L"a", "a"));
  for (const char* name : {"a:b.cpp", "x?.h", "y*.h", "q\".h", "l<.h", "g>.h", "p|.h", "c\x01.h"}) {
    SCOPED_TRACE(name);
    const auto out = f.fs.OpenWrite(f.Path(name), 0644);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.status().action(), FsAction::kWrite);
    EXPECT_NE(out.status().reason().find("does not allow"), std::string::npos);
    EXPECT_FALSE(f.fs.CreateFolder(f.Path(name)).ok());
  }
  EXPECT_EQ(GetFile(f.dir / L"a"), "a");
  // Writing to a stream leaves the main contents alone, so the names are checked as well: nothing
  // new may appear beside "a".
  EXPECT_EQ(testing::Names(f.dir.wide()), std::vector<std::wstring>{L"a"});
}

// A hidden file is overwritten like any other.
TEST(Win32FileSystem, WritesOverAHiddenFile) {
  Fixture f;
  ASSERT_TRUE(PutFile(f.dir / L"$a.cpp", "old contents"));
  // CreateFileW with CREATE_ALWAYS is denied on a hidden file unless the hidden attribute is
  // passed too, so a plain overwrite would fail here.
  ASSERT_TRUE(::SetFileAttributesW((f.dir / L"$a.cpp").c_str(), FILE_ATTRIBUTE_HIDDEN));
  auto out = f.fs.OpenWrite(f.Path("$a.cpp"), 0644);
  ASSERT_TRUE(out.ok()) << out.status().ToString();
  ASSERT_TRUE((*out)->Write("new").ok());
  ASSERT_TRUE((*out)->Close().ok());
  EXPECT_EQ(GetFile(f.dir / L"$a.cpp"), "new");
}

}  // namespace
}  // namespace zandrel
