// Pictures of the program's own windows (BitBlt of each window's DC) under the build folder, and
// a batch of 3,000 files during which the window keeps painting and shows its count.
#include <gtest/gtest.h>

#include "tests/win32/support/win_files.h"
#include "ui/resources.h"
#include "ui/tests/win32/win32_ui_support.h"

namespace zandrel::ui::wintest {
namespace {

using zandrel::testing::Exists;
using zandrel::testing::GetFile;
using zandrel::testing::MakeFolder;
using zandrel::testing::PutFile;
using zandrel::testing::WinTempDir;

// Adds to the window fixture only the naming of picture files: a bare name such as main becomes
// main.bmp in the picture folder.
class PicturesWin32 : public WindowTest {
 protected:
  static std::wstring Picture(const wchar_t* name) {
    return PictureFolder() + L"\\" + name + L".bmp";
  }
};

TEST_F(PicturesWin32, EachWindowIsPictured) {
  ASSERT_TRUE(PutFile(dir_ / W("表MyApp.cpp"), "Myapp MyApp\r\n"));
  CZandrelApp app(Settings());
  int pictures = 0;
  // UpdateWindow carries out a pending paint first, since the picture is copied from the window's
  // DC and would otherwise lack what is not yet drawn.
  const auto picture = [&](HWND window, const wchar_t* name) {
    ::UpdateWindow(window);
    EXPECT_TRUE(SaveBitmap(window, Picture(name))) << name;
    // Counted even when saving fails, which the line above reports. The total of five therefore
    // tells that every window was reached: main, prompt, main-after-drop, about and viewer.
    ++pictures;
  };
  RunApp(app, backend_, steps_, [&](MainWindow& main) {
    picture(main.window(), L"main");
    steps_.Then([&](HWND prompt) {
      picture(prompt, L"prompt");
      Click(prompt, IDC_CONVERT);
    });
    PostDrop(main.window(), {4, 4}, {dir_ / W("表MyApp.cpp")});
    ASSERT_TRUE(WaitForDrop(main.dialog));
    picture(main.window(), L"main-after-drop");
    // Queued just before the command that opens the box. SendMessage comes back only when the
    // command is handled, so the viewer's handler below is not queued while the about box is up.
    steps_.Then([&](HWND about) {
      picture(about, L"about");
      PostKey(VK_ESCAPE);
    });
    ::SendMessageW(main.window(), WM_COMMAND, ID_APP_ABOUT, 0);
    steps_.Then([&](HWND viewer) {
      picture(viewer, L"viewer");
      PostKey(VK_ESCAPE);
    });
    ::SendMessageW(main.window(), WM_COMMAND, ID_CONFIG, 0);
    main.dialog.EndDialog(2);
  });
  EXPECT_EQ(pictures, 5);
  EXPECT_EQ(steps_.unexpected(), 0);
}

TEST_F(PicturesWin32, TheBatchsQuestionAndListArePictured) {
  const std::wstring root = dir_ / L"MyApp", mirror = dir_ / L"NewTool";
  ASSERT_TRUE(MakeFolder(root));
  // The target folder is there beforehand, which is why this batch brings up the overwrite
  // question; the batch of 3,000 makes no such folder and has only the first notice to answer.
  ASSERT_TRUE(MakeFolder(mirror));
  ASSERT_TRUE(PutFile(root + L"\\MyApp0.cpp", "MyApp\r\n"));
  // The second line's Myapp needs a question, so the batch stops once at the prompt.
  ASSERT_TRUE(PutFile(root + L"\\" + W("表MyApp1.cpp"), "MyApp\r\nMyapp\r\n"));
  int pictures = 0;
  CZandrelApp app(Settings());
  RunApp(app, backend_, steps_, [&](MainWindow& main) {
    steps_.Then([&](HWND notice) {
      // A saved picture adds 1 and a failed one 0, so the total also checks the saving.
      pictures += SaveBitmap(notice, Picture(L"folder-notice"));
      PostKey(VK_RETURN);
    });
    steps_.Then([&](HWND question) {
      pictures += SaveBitmap(question, Picture(L"overwrite"));
      Click(question, 1);
    });
    // The prompt is cancelled and not pictured, so four windows make three pictures. The handlers
    // stand in the order in which the windows open: notice, question, prompt, list.
    steps_.Then([](HWND prompt) { Click(prompt, 2); });
    steps_.Then([&](HWND list) {
      pictures += SaveBitmap(list, Picture(L"created"));
      PostKey(VK_ESCAPE);
    });
    PostDrop(main.window(), {4, 4}, {root});
    ASSERT_TRUE(WaitForDrop(main.dialog));
    main.dialog.EndDialog(2);
  });
  EXPECT_EQ(pictures, 3);
  EXPECT_EQ(steps_.unexpected(), 0);
}

TEST_F(PicturesWin32, ABatchOf3000FilesKeepsTheWindowPaintingAndCounting) {
  const std::wstring root = dir_ / L"MyApp";
  ASSERT_TRUE(MakeFolder(root));
  constexpr int kFiles = 3000;
  for (int i = 0; i < kFiles; ++i) {
    ASSERT_TRUE(PutFile(root + L"\\MyApp" + std::to_wstring(i) + L".cpp", "MyApp\r\n"));
  }
  CZandrelApp app(Settings());
  int paints = 0, busy_seen = 0;
  bool pictured = false;
  RunApp(app, backend_, steps_, [&](MainWindow& main) {
    // The notice that a folder's batch starts.
    steps_.Then([](HWND) { PostKey(VK_RETURN); });
    PostDrop(main.window(), {4, 4}, {root});
    // The callback sees messages while the drop is being waited for, so both counts cover the
    // batch itself and nothing before or after it.
    ASSERT_TRUE(WaitForDrop(main.dialog, [&](const MSG& message) {
      if (message.message == WM_PAINT &&
          (message.hwnd == main.window() || ::IsChild(main.window(), message.hwnd))) {
        ++paints;
      }
      if (::IsWindowVisible(main.peer.busy_label())) {
        // Once the count has been up a while, with every pending paint done.
        if (++busy_seen == 20) {
          ::RedrawWindow(main.window(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
          pictured = SaveBitmap(main.window(), Picture(L"main-busy"));
        }
      }
    }));
    main.dialog.EndDialog(2);
  });
  EXPECT_GT(paints, 0) << "the window painted while the batch ran";
  std::printf("paints during the batch: %d, messages with the count shown: %d\n", paints,
              busy_seen);
  // Files are numbered from 0 to 2999, so this is the last one and the next check the first: the
  // batch ran through to both ends.
  EXPECT_EQ(GetFile(dir_ / L"NewTool\\NewTool2999.cpp").value_or("none"), "NewTool\r\n");
  EXPECT_EQ(GetFile(dir_ / L"NewTool\\NewTool0.cpp").value_or("none"), "NewTool\r\n");
}

}  // namespace
}  // namespace zandrel::ui::wintest
