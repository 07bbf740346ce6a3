#include "drop/drop_files.h"

#include <gtest/gtest.h>

#include "platform/posix/posix_file_system.h"
#include "tests/support/recording_host.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::RecordingHost;
using testing::TempDir;
using testing::WriteFile;

class DropFilesTest : public ::testing::Test {
 protected:
  DropFilesTest() { SetDefaultFileTypes(table); }
  std::string Drop(RecordingHost& host, std::vector<std::string> paths) {
    const FileTypeSnapshot snapshot = TakeSnapshot(table);
    DropFields fields;
    fields.result_log = "previous log";
    OnDropFiles(DropContext{fs, host, snapshot}, fields, paths);
    return fields.result_log;
  }
  TempDir dir;
  PosixFileSystem fs;
  FileTypeTable table;
};

TEST_F(DropFilesTest, EmptyNamesRefuseTheDrop) {
  WriteFile(dir / "a.cpp", "MyApp");
  for (auto [from, to] : {std::pair{"", "NewTool"}, std::pair{"MyApp", ""}}) {
    RecordingHost host(from, to);
    EXPECT_EQ(Drop(host, {dir / "a.cpp"}), "previous log");
    EXPECT_EQ(host.notices(), std::vector<std::string>{"置換文字列を指定してください。"});
    EXPECT_EQ(host.releases, 1);
    EXPECT_TRUE(host.shown.empty());
  }
  EXPECT_FALSE(Exists(dir / "$a.cpp"));
}

TEST_F(DropFilesTest, EmptyDropListClosesAtOnce) {
  RecordingHost host("MyApp", "NewTool");
  EXPECT_EQ(Drop(host, {}), "#変換結果#\r\n変換終了しました\r\n");
  EXPECT_EQ(host.releases, 1);
  EXPECT_EQ(host.passed_on, 1);
}

TEST_F(DropFilesTest, EachFileGetsItsLine) {
  WriteFile(dir / "Main.CPP", "MyApp myapp\n");
  WriteFile(dir / "plain.h", "nothing\n");
  WriteFile(dir / "logo.ico", "ICO MyApp");
  WriteFile(dir / "$logo.ico", "stale");
  WriteFile(dir / "Makefile", "MyApp");
  WriteFile(dir / "my.proj/Makefile", "MyApp");
  WriteFile(dir / "$x.txt", "MyApp");
  RecordingHost host("MyApp", "NewTool");
  const std::string log =
      Drop(host, {dir / "Main.CPP", dir / "plain.h", dir / "logo.ico", dir / "Makefile",
                  dir / "my.proj/Makefile", dir / "$x.txt", dir / "gone.txt"});
  EXPECT_EQ(log,
            "#変換結果#\r\n"
            "Main.CPP->$Main.CPP 2個変換しました\r\n"
            "plain.h->$plain.h 未変換\r\n"
            "logo.ico->$logo.ico 未変換\r\n"
            "Makefile Skip\r\n"
            "Makefile Skip\r\n"
            "$x.txt->$$x.txt 1個変換しました\r\n"
            "gone.txt->$gone.txt 未変換\r\n"
            "変換終了しました\r\n");
  EXPECT_EQ(ReadFile(dir / "$Main.CPP"), "NewTool newtool\n");
  EXPECT_EQ(ReadFile(dir / "$logo.ico"), "ICO MyApp");
  EXPECT_EQ(ReadFile(dir / "$$x.txt"), "NewTool");
  EXPECT_FALSE(Exists(dir / "$Makefile"));
  EXPECT_FALSE(Exists(dir / "$gone.txt"));
  // The display is refreshed after each line and once more at the end.
  EXPECT_EQ(host.shown.size(), 8u);
  EXPECT_EQ(host.releases, 1);
}

TEST_F(DropFilesTest, AbandonedFileEndsTheWalk) {
  WriteFile(dir / "1.cpp", "MyApp\n");
  WriteFile(dir / "2.cpp", "Myapp\n");
  WriteFile(dir / "3.cpp", "MyApp\n");
  RecordingHost host("MyApp", "NewTool", {2});
  EXPECT_EQ(Drop(host, {dir / "1.cpp", dir / "2.cpp", dir / "3.cpp"}),
            "#変換結果#\r\n"
            "1.cpp->$1.cpp 1個変換しました\r\n"
            "2.cpp Abort(May be.. Spell miss)\r\n"
            "変換元名称が違っています。\r\n");
  EXPECT_TRUE(Exists(dir / "$1.cpp"));
  EXPECT_FALSE(Exists(dir / "$2.cpp"));
  EXPECT_FALSE(Exists(dir / "$3.cpp"));
}

TEST_F(DropFilesTest, FirstFolderEndsTheWalk) {
  WriteFile(dir / "a.txt", "MyApp");
  WriteFile(dir / "MyApp/x.txt", "MyApp");
  WriteFile(dir / "Other/MyApp.txt", "MyApp");
  WriteFile(dir / "b.txt", "MyApp");
  RecordingHost host("MyApp", "NewTool");
  EXPECT_EQ(Drop(host, {dir / "a.txt", dir / "MyApp", dir / "Other", dir / "b.txt"}),
            "#変換結果#\r\n"
            "a.txt->$a.txt 1個変換しました\r\n"
            "【ﾌｫﾙﾀﾞ一括変換】\r\n" +
                dir.path() +
                "/NewTool\r\n2個のファイル(フォルダ)を作成しました\r\n"
                "変換終了しました\r\n");
  EXPECT_EQ(host.notices(),
            std::vector<std::string>{
                "フォルダD&Dを検出しました。\r\n先頭フォルダ[だけ]を一括変換します"});
  EXPECT_EQ(ReadFile(dir / "NewTool/x.txt"), "NewTool");
  EXPECT_FALSE(Exists(dir / "Other/NewTool.txt"));
  EXPECT_FALSE(Exists(dir / "$b.txt"));
  EXPECT_EQ(host.releases, 1);
}

TEST_F(DropFilesTest, PathLongerThanThePlatformAllowsEndsTheDrop) {
  WriteFile(dir / "a.txt", "MyApp");
  const std::size_t max = fs.Rules().max_path;
  std::string longest = dir.path() + "/";
  longest += std::string(max - longest.size() - 4, 'x') + ".txt";
  ASSERT_EQ(longest.size(), max);
  RecordingHost host("MyApp", "NewTool");
  const std::string name = longest.substr(dir.path().size() + 1);
  EXPECT_EQ(
      Drop(host, {dir / "a.txt", longest, longest + "x", dir / "a.txt"}),
      "#変換結果#\r\na.txt->$a.txt 1個変換しました\r\n" + name + "->$" + name + " 未変換\r\n");
  EXPECT_EQ(host.notices(), std::vector<std::string>{"ﾊﾞｯﾌｧｵｰﾊﾞｴﾗｰ!"});
  EXPECT_EQ(host.releases, 1);
  EXPECT_EQ(host.passed_on, 0);
}

}  // namespace
}  // namespace zandrel
