// The window's own texts in the system code page: the log pane's release notes, the viewer's
// headings and rows, the question whether to stop.
#include <gtest/gtest.h>

#include "tests/win32/support/win_files.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/tests/win32/win32_ui_support.h"

namespace zandrel::ui::wintest {
namespace {

using zandrel::testing::GetFile;
using zandrel::testing::PutFile;
using zandrel::testing::WinTempDir;

using TextsWin32 = WindowTest;

HWND FieldOf(HWND window, int id) {
  return ::FindWindowExW(::GetDlgItem(window, id), nullptr, L"Edit", nullptr);
}

std::wstring CellOf(HWND list, int row, int column) {
  wchar_t text[128] = L"";
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 128;
  ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

std::wstring HeadingOf(HWND list, int column) {
  wchar_t text[128] = L"";
  LVCOLUMNW entry{};
  entry.mask = LVCF_TEXT | LVCF_WIDTH;
  entry.pszText = text;
  entry.cchTextMax = 128;
  ::SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&entry));
  return std::wstring(text) + L"/" + std::to_wstring(entry.cx);
}

TEST_F(TextsWin32, TheViewerListsTheTableUnderItsHeadings) {
  CZandrelApp app(Settings());
  int rows = 0;
  Run(app, [&](MainWindow& main) {
    steps_.Then([&](HWND viewer) {
      HWND list = ::GetDlgItem(viewer, IDC_FILE_TYPES);
      rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
      EXPECT_EQ(HeadingOf(list, 0), W("拡張子") + L"/60");
      EXPECT_EQ(HeadingOf(list, 1), W("ﾌｧｲﾙ, 置換") + L"/120");
      EXPECT_EQ(CellOf(list, 0, 0), L"dsw");
      EXPECT_EQ(CellOf(list, 1, 0), L"dsw");
      EXPECT_EQ(CellOf(list, 0, 1), W("改名 , 有"));
      PostKey(VK_ESCAPE);
    });
    ::SendMessageW(main.window(), WM_COMMAND, ID_CONFIG, 0);
    main.dialog.EndDialog(2);
  });
  EXPECT_EQ(rows, 26);
  EXPECT_EQ(steps_.unexpected(), 0);
}

// The window's own texts reach the controls through the system code page, whole; Escape on the
// busy window asks whether to stop, and Escape there answers いいえ.
TEST_F(TextsWin32, TheWindowsOwnTextsShowAsWritten) {
  std::vector<std::wstring> paths;
  for (int i = 0; i < 50; ++i) {
    paths.push_back(dir_ / (L"MyApp" + std::to_wstring(i) + L".cpp"));
    ASSERT_TRUE(PutFile(paths.back(), "MyApp\r\n"));
  }
  CZandrelApp app(Settings());
  std::wstring question, yes, no;
  Run(app, [&](MainWindow& main) {
    EXPECT_EQ(TextOf(::GetDlgItem(main.window(), IDC_RESULT_LOG)), W(ui_text::kReleaseNotes));
    steps_.Then([&](HWND box) {
      question = MessageBoxText(box);
      yes = TextOf(::GetDlgItem(box, IDYES));
      no = TextOf(::GetDlgItem(box, IDNO));
      PostKey(VK_ESCAPE);
    });
    // The drop starts before the key is read: the key reaches a busy window.
    PostDrop(main.window(), {4, 4}, paths);
    PostKey(VK_ESCAPE, FieldOf(main.window(), IDC_TO));
    ASSERT_TRUE(WaitForDrop(main.dialog));
    main.dialog.EndDialog(2);
  });
  EXPECT_EQ(question, W(ui_text::kStopQuestion));
  EXPECT_EQ(yes, W(ui_text::kYes));
  EXPECT_EQ(no, W(ui_text::kNo));
  EXPECT_EQ(GetFile(dir_ / L"$MyApp49.cpp").value_or("none"), "NewTool\r\n") << "not stopped";
  EXPECT_EQ(steps_.unexpected(), 0);
}

}  // namespace
}  // namespace zandrel::ui::wintest
