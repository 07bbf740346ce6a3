// zandrel-cli.exe end to end under the system code page: names, log and notices as bytes of it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "platform/absolute_paths.h"
#include "platform/win32/wide_text.h"
#include "tests/win32/support/win_files.h"

namespace zandrel {
namespace {

using testing::CliProgram;
using testing::Exists;
using testing::GetFile;
using testing::MakeFolder;
using testing::Names;
using testing::PutFile;
using testing::RunWinProgram;
using testing::Sys;
using testing::Wide;
using testing::WinTempDir;

// A text of the program as zandrel-cli prints it in the system code page: characters that the
// code page lacks (all the Japanese under 1252) as "<U+XXXX>".
std::string Log(std::string_view utf8) { return FromUtf8(utf8, SystemCodePage()); }

struct TreeCase {
  unsigned code_page;     // the case runs only under this code page
  const char* folder;     // UTF-8 names; "MyApp" in each is replaced
  const char* text_file;  // a text type, its contents converted
  const char* sub_folder;
  const char* inner_file;
};

// Shift-JIS names whose trail bytes are '\' (表, ソ) or a letter (ア); names of code page 1252.
const TreeCase kTrees[] = {
    {932, "MyApp", "表MyApp.cpp", "ソMyApp", "アMyApp.h"},
    {932, "ソMyApp", "MyAppソ.cpp", "表", "ア.h"},
    {1252, "MyApp", "caféMyApp.cpp", "éMyApp", "MyAppß.h"},
};

// The folder mirror converts names and CR LF contents byte for byte, and leaves out, with its
// reason, a name the code page cannot spell.
TEST(CliWin32, FolderMirrorOfNamesInTheCodePage) {
  for (const TreeCase& c : kTrees) {
    if (c.code_page != SystemCodePage()) continue;
    SCOPED_TRACE(c.folder);
    WinTempDir dir;
    const std::wstring src = dir / Wide(c.folder);
    ASSERT_TRUE(MakeFolder(src));
    ASSERT_TRUE(PutFile(src + L"\\" + Wide(c.text_file),
                        "#include \"MyApp.h\"\r\nMYAPP myapp\r\nlone LF\n\x1a after"));
    ASSERT_TRUE(MakeFolder(src + L"\\" + Wide(c.sub_folder)));
    ASSERT_TRUE(
        PutFile(src + L"\\" + Wide(c.sub_folder) + L"\\" + Wide(c.inner_file), "MyApp\r\n"));
    ASSERT_TRUE(PutFile(src + L"\\" + Wide("표MyApp.txt"), "MyApp"));  // no code page here has 표

    const auto r = RunWinProgram(CliProgram(), {L"--from", L"MyApp", L"--to", L"NewTool", src});
    auto converted = [](std::string name) {
      for (std::size_t at; (at = name.find("MyApp")) != std::string::npos;) {
        name.replace(at, 5, "NewTool");
      }
      return name;
    };
    const std::string new_folder = dir.bytes() + "\\" + Sys(converted(c.folder));
    EXPECT_EQ(r.status, 1) << r.err;  // the name left out is a failure
    EXPECT_EQ(r.out, Log("#変換結果#\n【ﾌｫﾙﾀﾞ一括変換】\n") + new_folder +
                         Log("\n4個のファイル(フォルダ)を作成しました\n変換終了しました\n"));
    EXPECT_NE(r.err.find(Log("フォルダD&Dを検出しました。\n先頭フォルダ[だけ]を一括変換します")),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(Sys(c.folder) + "\\<U+D45C>MyApp.txt: the name cannot be spelled"),
              std::string::npos)
        << r.err;

    const std::wstring out = dir / Wide(converted(c.folder));
    const std::wstring sub = Wide(converted(c.sub_folder));
    std::vector<std::wstring> expected{Wide(converted(c.text_file)), sub};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(out), expected);
    EXPECT_EQ(GetFile(out + L"\\" + Wide(converted(c.text_file))),
              "#include \"NewTool.h\"\r\nNEWTOOL newtool\r\nlone LF\n\x1a after");
    EXPECT_EQ(GetFile(out + L"\\" + sub + L"\\" + Wide(converted(c.inner_file))), "NewTool\r\n");
  }
}

// A dropped file named relative to the current folder, with '/' for '\', gets its "$" copy.
TEST(CliWin32, RelativeSingleFileWithSlashes) {
  WinTempDir dir;
  const char* name = SystemCodePage() == 932 ? "表MyApp.cpp" : "caféMyApp.cpp";
  ASSERT_TRUE(MakeFolder(dir / L"sub"));
  ASSERT_TRUE(PutFile(dir / (L"sub\\" + Wide(name)), "MyApp MYAPP myapp\r\n"));
  const auto r = RunWinProgram(CliProgram(),
                               {L"--from", L"MyApp", L"--to", L"NewTool", L"./sub/" + Wide(name)},
                               {}, dir.wide());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Log("#変換結果#\n") + Sys(name) + "->$" + Sys(name) +
                       Log(" 3個変換しました\n変換終了しました\n"));
  EXPECT_EQ(GetFile(dir / (L"sub\\$" + Wide(name))), "NewTool NEWTOOL newtool\r\n");

  // A path from the root of the current drive, written with '/', is a path, not a "/option".
  std::wstring rooted = (dir / L"sub\\") + Wide(name);
  rooted = rooted.substr(2);  // without its drive
  for (wchar_t& c : rooted) {
    if (c == L'\\') c = L'/';
  }
  // The "$" file there is replaced without a question (--answer all).
  ASSERT_TRUE(PutFile(dir / (L"sub\\$" + Wide(name)), ""));
  const auto from_root = RunWinProgram(
      CliProgram(), {L"--from", L"MyApp", L"--to", L"NewTool", L"--answer", L"all", rooted}, {},
      dir.wide());
  EXPECT_EQ(from_root.status, 0) << from_root.err;
  EXPECT_EQ(GetFile(dir / (L"sub\\$" + Wide(name))), "NewTool NEWTOOL newtool\r\n");
}

// A mirror whose paths grow beyond MAX_PATH inside the tree.
TEST(CliWin32, TreeBeyondMaxPath) {
  WinTempDir dir;
  std::wstring path = dir / L"MyApp";
  ASSERT_TRUE(MakeFolder(path));
  std::wstring new_path = dir / L"NewTool";
  for (int i = 0; i < 5; ++i) {
    path += L"\\MyApp" + std::wstring(60, static_cast<wchar_t>(L'a' + i));
    new_path += L"\\NewTool" + std::wstring(60, static_cast<wchar_t>(L'a' + i));
    ASSERT_TRUE(MakeFolder(path));
  }
  ASSERT_TRUE(PutFile(path + L"\\MyApp.h", "MyApp\r\n"));
  const auto r =
      RunWinProgram(CliProgram(), {L"--from", L"MyApp", L"--to", L"NewTool", dir / L"MyApp"});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_GT(new_path.size(), 300u);
  EXPECT_EQ(GetFile(new_path + L"\\NewTool.h"), "NewTool\r\n");
}

// A dropped path keeps the limit of 255 bytes, double-byte characters counting two.
TEST(CliWin32, DroppedPathOfMoreThan255Bytes) {
  if (SystemCodePage() != 932) GTEST_SKIP() << "needs code page 932";
  WinTempDir dir;
  const std::size_t base = dir.bytes().size() + 1;
  ASSERT_LT(base + 10, 255u);
  // 表 is two bytes: a name that makes the path 256 bytes with fewer than 256 characters.
  std::wstring name((256 - base) / 2, Wide("表")[0]);
  if ((256 - base) % 2) name += L"x";
  ASSERT_TRUE(PutFile(dir / name, "x"));
  const auto r = RunWinProgram(CliProgram(), {L"--from", L"a", L"--to", L"b", dir / name});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(Log("ﾊﾞｯﾌｧｵｰﾊﾞｴﾗｰ!")), std::string::npos) << r.err;
  // One byte shorter is handled.
  std::wstring shorter((255 - base) / 2, Wide("表")[0]);
  if ((255 - base) % 2) shorter += L"x";
  ASSERT_TRUE(PutFile(dir / shorter, "x"));
  const auto ok = RunWinProgram(CliProgram(), {L"--from", L"a", L"--to", L"b", dir / shorter});
  EXPECT_EQ(ok.err.find(Log("ﾊﾞｯﾌｧｵｰﾊﾞｴﾗｰ!")), std::string::npos) << ok.err;
}

// An argument the code page cannot spell is a usage error, never taken with "?" in its place.
TEST(CliWin32, UnspellableArgumentIsAUsageError) {
  WinTempDir dir;
  ASSERT_TRUE(PutFile(dir / L"a.txt", "MyApp"));
  const auto r =
      RunWinProgram(CliProgram(), {L"--from", L"MyApp", L"--to", Wide("표"), dir / L"a.txt"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("<U+D45C>"), std::string::npos) << r.err;
  EXPECT_FALSE(Exists(dir / L"$a.txt"));
}

}  // namespace
}  // namespace zandrel

namespace zandrel {
namespace {

// Paths made absolute and lexically normal the Windows way: drive roots and shares kept whole,
// '/' read as '\', "." and ".." resolved, trailing separators dropped.
TEST(AbsolutePathsWin32, DrivesSharesAndSeparators) {
  wchar_t current[MAX_PATH];
  ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, current), 2u);
  const std::string drive(1, static_cast<char>(current[0]));  // the current folder's drive
  const struct {
    const char* given;
    std::string absolute;
  } cases[] = {
      {"C:\\src\\MyApp", "C:\\src\\MyApp"},
      {"C:\\src\\MyApp\\", "C:\\src\\MyApp"},
      {"C:/src/./x/../MyApp/", "C:\\src\\MyApp"},
      {"C:\\", "C:\\"},
      {"c:/", "c:\\"},
      {"\\\\server\\share\\dir\\", "\\\\server\\share\\dir"},
      {"//server/share/dir", "\\\\server\\share\\dir"},
      {"\\top\\MyApp", drive + ":\\top\\MyApp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const auto made = AbsolutePaths({c.given});
    ASSERT_TRUE(made) << made.status().reason();
    ASSERT_EQ(made->size(), 1u);
    EXPECT_EQ((*made)[0], c.absolute);
  }
  // A Shift-JIS name whose trail byte is '\' keeps its character.
  if (SystemCodePage() == 932) {
    const auto made = AbsolutePaths({"C:\\\x95\x5C\\\x83\x5C\\"});
    ASSERT_TRUE(made) << made.status().reason();
    EXPECT_EQ((*made)[0], "C:\\\x95\x5C\\\x83\x5C");
  }
}

}  // namespace
}  // namespace zandrel

namespace zandrel {
namespace {

// A folder right under a drive's root is mirrored beside it, "Q:" its parent; a dropped root
// itself lists nothing and makes nothing. Drive Q: is the test prefix's own (scripts/wine-run).
TEST(CliWin32Drives, FolderUnderARootAndTheRootItself) {
  if (::GetFileAttributesW(L"Q:\\") == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no drive Q:";
  const std::wstring tag = std::to_wstring(::GetCurrentProcessId());
  const std::wstring from = L"FooApp" + tag, to = L"BarApp" + tag;
  ASSERT_TRUE(MakeFolder(L"Q:\\" + from));
  ASSERT_TRUE(PutFile(L"Q:\\" + from + L"\\FooApp.cpp", "FooApp\r\n"));
  const auto r =
      RunWinProgram(CliProgram(), {L"--from", L"FooApp", L"--to", L"BarApp", L"Q:\\" + from});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string shown = "Q:\\BarApp" + std::string(tag.begin(), tag.end());
  EXPECT_EQ(r.out, Log("#変換結果#\n【ﾌｫﾙﾀﾞ一括変換】\n") + shown +
                       Log("\n2個のファイル(フォルダ)を作成しました\n変換終了しました\n"));
  EXPECT_EQ(GetFile(L"Q:\\" + to + L"\\BarApp.cpp"), "BarApp\r\n");

  const auto root =
      RunWinProgram(CliProgram(), {L"--from", L"FooApp", L"--to", L"BazApp", L"Q:\\"});
  EXPECT_EQ(root.status, 0) << root.err;
  EXPECT_EQ(root.out,
            Log("#変換結果#\n【ﾌｫﾙﾀﾞ一括変換】\nQ:\\\n0個のファイル(フォルダ)を作成しました\n"
                "変換終了しました\n"));
  EXPECT_FALSE(Exists(L"Q:\\BazApp" + tag));
  for (const std::wstring& folder : {from, to}) {
    ::DeleteFileW(
        (L"Q:\\" + folder + L"\\" + (folder == from ? L"FooApp.cpp" : L"BarApp.cpp")).c_str());
    ::RemoveDirectoryW((L"Q:\\" + folder).c_str());
  }
}

}  // namespace
}  // namespace zandrel
