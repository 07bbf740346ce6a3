// The main window and a folder batch's windows in English on the Windows backend: their texts,
// and a picture of each (BitBlt of the window's DC) under the build folder.
#include <gtest/gtest.h>

#include "tests/support/scoped_language.h"
#include "tests/win32/support/win_files.h"
#include "ui/busy_text.h"
#include "ui/resources.h"
#include "ui/tests/win32/win32_ui_support.h"

namespace zandrel::ui::wintest {
namespace {

using zandrel::testing::MakeFolder;
using zandrel::testing::PutFile;

// Opens the program's windows in English, reads their captions, labels, buttons and column
// headings back from the live controls, and saves a bitmap of each. Each test queues its answers
// in `steps_` before the action that opens the windows, and a step meets its window while that
// window is open. The main window is closed with EndDialog at the end of the body, after which the
// tests check that no step is left over and that no window came unexpected.
class EnglishWin32 : public WindowTest {
 protected:
  static std::wstring Picture(const wchar_t* name) {
    return PictureFolder() + L"\\" + name + L".bmp";
  }
  // A member, not a local of the tests, so it is in place before a body creates its app and goes
  // only after the body's locals have.
  const zandrel::testing::ScopedTextLanguage english_{Language::kEnglish};
};

// The texts of the labels of `window`, in template order.
std::vector<std::wstring> LabelsOf(HWND window) {
  std::vector<std::wstring> labels;
  for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // A longer class name is cut to 15 characters, which still cannot equal the six of "Static".
    wchar_t kind[16] = {};
    ::GetClassNameW(child, kind, 16);
    const LONG style = ::GetWindowLongW(child, GWL_STYLE);
    // The mask leaves only the type bits of the style, so other style flags cannot hide an icon.
    // Controls with an id of their own are left out, since the tests read those by id.
    if (std::wstring_view(kind) == L"Static" && (style & SS_TYPEMASK) != SS_ICON &&
        !TextOf(child).empty() && ::GetDlgCtrlID(child) == -1) {
      labels.push_back(TextOf(child));
    }
  }
  return labels;
}

// A heading draws its text inside a margin of this many pixels on each side.
constexpr int kHeadingMargin = 6;

// The headings of list view `list` that do not fit their columns, with their widths.
std::vector<std::wstring> HeadingsCut(HWND list) {
  HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(header, WM_GETFONT, 0, 0));
  std::vector<std::wstring> cut;
  const int count = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[64] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    ::SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    RECT box{};
    ::SendMessageW(header, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&box));
    HDC dc = ::GetDC(header);
    // A DC from GetDC starts with the default font; without the header's own font the widths
    // measured would not be those drawn.
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(header, dc);
    // A text 50 pixels wide needs 50 + 2 * 6 = 62: a column of 62 passes, one of 61 is reported.
    if (extent.cx + 2 * kHeadingMargin > box.right - box.left) cut.push_back(text);
  }
  // Without columns the result would be empty, which callers read as "every heading fits".
  EXPECT_GT(count, 0);
  return cut;
}

TEST_F(EnglishWin32, TheMainWindowSaysEverythingInEnglishAndIsPictured) {
  CZandrelApp app(Settings());
  Run(app, [&](MainWindow& main) {
    EXPECT_EQ(TextOf(main.window()), L"Zandrel (Korokoro Kaeru)");
    EXPECT_EQ(
        LabelsOf(main.window()),
        (std::vector<std::wstring>{
            L"Renames a VC++ project: file names and contents.", L"(1) D&D source files  ", L"From",
            L"To", L"<-", L"(2) D&D one folder   ", L"-> $name copies in their folder",
            L"-> a converted sibling folder", L"Drop as (1) or (2) to convert the files."}));
    EXPECT_EQ(TextOf(::GetDlgItem(main.window(), 1)), L"&Exit");
    std::vector<std::wstring> titles;
    HMENU menu = ::GetMenu(main.window());
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
      wchar_t title[64] = {};
      ::GetMenuStringW(menu, i, title, 64, MF_BYPOSITION);
      titles.push_back(title);
    }
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"File types", L"Options", L"Help"}));
    // rfind with position 0 looks only at the start, so this tests a prefix and leaves the rest of
    // the log open.
    EXPECT_EQ(TextOf(::GetDlgItem(main.window(), IDC_RESULT_LOG)).rfind(L"Version 0.6 ", 0), 0u);
    ::UpdateWindow(main.window());
    EXPECT_TRUE(SaveBitmap(main.window(), Picture(L"main-en")));
    // A folder batch under way: its count and the stop button.
    main.peer.ShowBusy(BusyText({3, 2, 9, false}));
    // 2 of 9 is 22.2%, shown as 22%.
    EXPECT_EQ(TextOf(main.peer.busy_label()),
              L" Working: file 2 / 9 or more (22%, still counting) ");
    EXPECT_EQ(TextOf(main.peer.stop_button()), L"Stop");
    ::UpdateWindow(main.window());
    EXPECT_TRUE(SaveBitmap(main.window(), Picture(L"busy-en")));
    // Queued before the command is sent, because SendMessage returns only when the command has
    // been handled.
    steps_.Then([&](HWND viewer) {
      EXPECT_EQ(HeadingsCut(::GetDlgItem(viewer, IDC_FILE_TYPES)), std::vector<std::wstring>{});
      EXPECT_EQ(TextOf(viewer), L"File types");
      EXPECT_TRUE(SaveBitmap(viewer, Picture(L"viewer-en")));
      PostKey(VK_ESCAPE);
    });
    ::SendMessageW(main.window(), WM_COMMAND, ID_CONFIG, 0);
    main.dialog.EndDialog(2);
  });
  // A step that never ran would take its expectations with it unnoticed; a count of 0 shows that
  // the viewer did open.
  EXPECT_EQ(steps_.left(), 0u);
  EXPECT_EQ(steps_.unexpected(), 0);
}

TEST_F(EnglishWin32, TheBatchsQuestionsAndListSayItInEnglishAndArePictured) {
  const std::wstring root = dir_ / L"MyApp", mirror = dir_ / L"NewTool";
  ASSERT_TRUE(MakeFolder(root));
  // The folder name the batch converts to exists beforehand, which brings up the overwrite
  // question.
  ASSERT_TRUE(MakeFolder(mirror));
  ASSERT_TRUE(PutFile(root + L"\\MyApp0.cpp", "MyApp\r\n"));
  // "MyApp" is converted without a question, but "Myapp" differs in case and opens the prompt, so
  // the batch is stopped in this second file.
  ASSERT_TRUE(PutFile(root + L"\\MyApp1.cpp", "MyApp\r\nMyapp\r\n"));
  // Filled by the steps while each window exists and compared after Run; a step that never ran
  // leaves its list empty and fails the comparison.
  std::vector<std::wstring> overwrite, prompt, list;
  CZandrelApp app(Settings());
  Run(app, [&](MainWindow& main) {
    // The steps are taken in the order the windows open: notice, overwrite question, prompt for
    // the variant, list of what was created.
    steps_.Then([&](HWND notice) {
      EXPECT_TRUE(SaveBitmap(notice, Picture(L"folder-notice-en")));
      PostKey(VK_RETURN);
    });
    steps_.Then([&](HWND question) {
      overwrite = {TextOf(::GetDlgItem(question, 2)), TextOf(::GetDlgItem(question, 1))};
      EXPECT_TRUE(SaveBitmap(question, Picture(L"overwrite-en")));
      Click(question, 1);
    });
    steps_.Then([&](HWND variant) {
      for (const int id : {1, IDC_CONVERT, IDC_NO_CONVERT, 2})
        prompt.push_back(TextOf(::GetDlgItem(variant, id)));
      EXPECT_TRUE(SaveBitmap(variant, Picture(L"prompt-en")));
      // Cancel stops the batch, and so leads to the list that the next step reads.
      Click(variant, 2);
    });
    steps_.Then([&](HWND created) {
      list = {TextOf(::GetDlgItem(created, IDC_CREATED_HEADING)),
              TextOf(::GetDlgItem(created, IDC_REMOVE_CREATED)), TextOf(::GetDlgItem(created, 2))};
      EXPECT_EQ(HeadingsCut(::GetDlgItem(created, IDC_CREATED_LIST)), std::vector<std::wstring>{});
      EXPECT_TRUE(SaveBitmap(created, Picture(L"created-en")));
      PostKey(VK_ESCAPE);
    });
    PostDrop(main.window(), {4, 4}, {root});
    ASSERT_TRUE(WaitForDrop(main.dialog));
    main.dialog.EndDialog(2);
  });
  EXPECT_EQ(overwrite, (std::vector<std::wstring>{L"Cancel", L"Overwrite"}));
  EXPECT_EQ(prompt, (std::vector<std::wstring>{L"All", L"Convert", L"Keep", L"Cancel"}));
  EXPECT_EQ(list, (std::vector<std::wstring>{L"What the stopped batch created: 2",
                                             L"Remove all created", L"Close"}));
  EXPECT_EQ(steps_.left(), 0u);
  EXPECT_EQ(steps_.unexpected(), 0);
}

}  // namespace
}  // namespace zandrel::ui::wintest
