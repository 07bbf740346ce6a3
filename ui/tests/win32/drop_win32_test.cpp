// Drops on the main window: on each control, with Shift-JIS names, a drop during a drop.
#include <gtest/gtest.h>

#include "tests/win32/support/win_files.h"
#include "ui/resources.h"
#include "ui/tests/win32/win32_ui_support.h"

namespace zandrel::ui::wintest {
namespace {

using zandrel::testing::Exists;
using zandrel::testing::GetFile;
using zandrel::testing::PutFile;
using zandrel::testing::Sys;
using zandrel::testing::WinTempDir;

using DropWin32 = WindowTest;

TEST_F(DropWin32, FilesDroppedOnEachControlAreConvertedAndNoTextIsInserted) {
  struct Target {
    const char* where;
    int id;  // 0: a point of the window outside every control
  } targets[] = {
      {"the window", 0},
      {"the exit button", 1},
      {"the to box", IDC_TO},
      {"the from box", IDC_FROM},
      {"the log pane", IDC_RESULT_LOG},
      {"the help button", ID_HELP_FINDER},
  };
  // 表 and ソ end in the byte '\' in Shift-JIS; ｱ is one byte; the letters around them stay.
  const std::wstring names[] = {W("表MyApp.cpp"), W("ソMyApp.h"), W("ｱMyApp.txt")};
  for (const Target& target : targets) {
    SCOPED_TRACE(target.where);
    std::vector<std::wstring> paths;
    for (const std::wstring& name : names) {
      ASSERT_TRUE(PutFile(dir_ / name, "MyApp myapp\r\n"));
      ::DeleteFileW((dir_ / (L"$" + name)).c_str());
      paths.push_back(dir_ / name);
    }
    CZandrelApp app(Settings());
    RunApp(app, backend_, steps_, [&](MainWindow& main) {
      POINT at{4, 4};
      if (target.id != 0) at = CentreOf(::GetDlgItem(main.window(), target.id));
      PostDrop(main.window(), at, paths);
      ASSERT_TRUE(WaitForDrop(main.dialog));
      EXPECT_EQ(main.dialog.drops_started(), 1);
      EXPECT_EQ(TextOf(::GetDlgItem(main.window(), IDC_TO)), L"NewTool");
      EXPECT_EQ(TextOf(::GetDlgItem(main.window(), IDC_FROM)), L"MyApp");
      const std::wstring log = TextOf(::GetDlgItem(main.window(), IDC_RESULT_LOG));
      EXPECT_NE(log.find(W("変換終了しました")), std::wstring::npos);
      EXPECT_NE(log.find(names[0]), std::wstring::npos) << "the log names the file as it is";
      main.dialog.EndDialog(2);
    });
    for (const std::wstring& name : names) {
      EXPECT_EQ(GetFile(dir_ / (L"$" + name)).value_or("none"), "NewTool newtool\r\n");
    }
  }
  EXPECT_EQ(steps_.unexpected(), 0);
}

}  // namespace
}  // namespace zandrel::ui::wintest
