// Keys typed as a user types them (SendInput): Alt+Space then A opens the about box from the
// window menu; Alt+E is the exit button's mnemonic.
#include <gtest/gtest.h>

#include "tests/win32/support/win_files.h"
#include "ui/resources.h"
#include "ui/tests/win32/win32_ui_support.h"

namespace zandrel::ui::wintest {
namespace {

using zandrel::testing::GetFile;
using zandrel::testing::PutFile;
using zandrel::testing::WinTempDir;

// Presses `keys` in order, then lets them go in reverse order.
void Type(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    down.ki.wVk = key;
    inputs.push_back(down);
  }
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) {
    INPUT up{};
    up.type = INPUT_KEYBOARD;
    up.ki.wVk = *it;
    up.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(up);
  }
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

using KeyboardWin32 = WindowTest;

TEST_F(KeyboardWin32, AltSpaceThenAOpensTheAboutBox) {
  CZandrelApp app(Settings());
  std::wstring caption;
  RunApp(app, backend_, steps_, [&](MainWindow& main) {
    steps_.Then([&](HWND about) {
      caption = TextOf(about);
      PostKey(VK_ESCAPE);
      backend_.Post([&app] { app.m_pMainWnd->EndDialog(2); });
    });
    ::SetForegroundWindow(main.window());
    Type({VK_MENU, VK_SPACE});
    Type({'A'});
  });
  EXPECT_EQ(caption, W("Zandrelのﾊﾞｰｼﾞｮﾝ情報"));
  EXPECT_EQ(steps_.unexpected(), 0);
}

TEST_F(KeyboardWin32, AltEClosesTheWindowAsTheExitButtonDoes) {
  CZandrelApp app(Settings());
  RunApp(app, backend_, steps_, [&](MainWindow& main) {
    HWND field = ::FindWindowExW(::GetDlgItem(main.window(), IDC_TO), nullptr, L"Edit", nullptr);
    ::SendMessageW(field, EM_SETSEL, 0, -1);
    PostChars(field, L"Typed");
    backend_.Post([window = main.window()] {
      ::SetForegroundWindow(window);
      Type({VK_MENU, 'E'});
    });
  });
  const std::string saved = GetFile(dir_ / L"Zandrel.ini").value_or("");
  EXPECT_NE(saved.find("to=Typed\r\n"), std::string::npos) << saved;
}

}  // namespace
}  // namespace zandrel::ui::wintest
