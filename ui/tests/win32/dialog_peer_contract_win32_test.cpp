// The dialog-peer contract against the Win32 backend, in-process under the system's dialog
// manager: input is posted to the window's queue, where its own modal loop takes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/tests/dialog_peer_contract.h"
// The system's headers after the shell's: they define IDOK and IDCANCEL as macros.
#include "platform/win32/wide_text.h"
#include "ui/shell/win32/code_page_converter.h"
#include "ui/shell/win32/win32_backend.h"
#include "ui/shell/win32/win32_dialog.h"
#include "ui/shell/win32/windows_api.h"
#include "ui/tests/win32/posted_input.h"
// DROPFILES, after windows.h.
#include <shlobj.h>

namespace zandrel::shell::contract {
namespace {

using win32::Win32DialogPeer;

win32::Win32Backend* g_backend = nullptr;

Win32DialogPeer& Win32Peer(DialogPeer& peer) { return dynamic_cast<Win32DialogPeer&>(peer); }
const Win32DialogPeer& Win32Peer(const DialogPeer& peer) {
  return dynamic_cast<const Win32DialogPeer&>(peer);
}

// Where typed characters land: a combo box's own field, else the control.
HWND TypingTarget(HWND control) {
  HWND inner = ::FindWindowExW(control, nullptr, L"Edit", nullptr);
  return inner ? inner : control;
}

using ui::wintest::CentreOf;
using ui::wintest::PostDrop;

class Win32Probe final : public PeerProbe {
 public:
  void Press(DialogPeer& peer, Key key) override {
    HWND window = Win32Peer(peer).window();
    HWND focus = ::GetFocus();
    HWND target = focus && (focus == window || ::IsChild(window, focus)) ? focus : window;
    const WPARAM code = key == Key::kReturn ? VK_RETURN : VK_ESCAPE;
    const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyW(static_cast<UINT>(code), 0)) << 16;
    // The character the key types is queued with it, before any call posted after this one;
    // the key-down carries the released flag, so the loop's TranslateMessage does not type it
    // a second time.
    ::PostMessageW(target, WM_KEYDOWN, code, scan | static_cast<LPARAM>(0x80000001u));
    ::PostMessageW(target, WM_CHAR, key == Key::kReturn ? L'\r' : L'\x1b', scan | 1);
    ::PostMessageW(target, WM_KEYUP, code, scan | static_cast<LPARAM>(0xC0000001u));
  }
  // The close box's command reaches the dialog as WM_CLOSE once the system has handled it.
  void CloseBox(DialogPeer& peer) override {
    ::PostMessageW(Win32Peer(peer).window(), WM_CLOSE, 0, 0);
  }
  void Click(DialogPeer& peer, int id) override {
    HWND button = Win32Peer(peer).Control(id);
    RECT client{};
    ::GetClientRect(button, &client);
    const LPARAM at = MAKELPARAM(client.right / 2, client.bottom / 2);
    ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(button, WM_LBUTTONUP, 0, at);
  }
  void Focus(DialogPeer& peer, int id) override {
    const Win32DialogPeer& win = Win32Peer(peer);
    ::SendMessageW(win.window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(win.Control(id)), TRUE);
  }
  int FocusedControl(const DialogPeer& peer) const override {
    HWND window = Win32Peer(peer).window();
    HWND focus = ::GetFocus();
    if (focus == nullptr || !::IsChild(window, focus)) return 0;
    // A combo box's field is a child of the combo box.
    while (::GetParent(focus) != window) focus = ::GetParent(focus);
    return ::GetDlgCtrlID(focus);
  }
  void Type(DialogPeer& peer, int id, std::string_view text) override {
    Focus(peer, id);
    HWND target = TypingTarget(Win32Peer(peer).Control(id));
    ::SendMessageW(target, EM_SETSEL, 0, -1);
    // A line break is what the Return key types.
    for (const wchar_t c : WideOf(text, CP_UTF8).value_or(L"")) {
      ::PostMessageW(target, WM_CHAR, c == L'\n' ? L'\r' : c, 1);
    }
  }
  void DropFiles(DialogPeer& peer, int id, const std::vector<std::string>& paths) override {
    const Win32DialogPeer& win = Win32Peer(peer);
    std::vector<std::wstring> names;
    for (const std::string& path : paths) {
      names.push_back(WideOf(path, SystemCodePage()).value_or(L""));
    }
    // The window's own point: its top left corner holds no control.
    const POINT at = id == 0 ? POINT{1, 1} : CentreOf(win.Control(id));
    PostDrop(win.window(), at, names);
  }
  PixelRect ControlRect(const DialogPeer& peer, int id) const override {
    HWND control = Win32Peer(peer).Control(id);
    RECT box{};
    ::GetWindowRect(control, &box);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&box), 2);
    return {box.left, box.top, box.right - box.left, box.bottom - box.top};
  }
  // The system's own measure: four by eight dialog units in pixels.
  BaseUnits Units(const DialogPeer& peer) const override {
    RECT box{0, 0, 4, 8};
    ::MapDialogRect(Win32Peer(peer).window(), &box);
    return {box.right, box.bottom};
  }
  std::string BusyText(const DialogPeer& peer) const override {
    const Win32DialogPeer& win = Win32Peer(peer);
    if (!::IsWindowVisible(win.busy_label()) || !::IsWindowVisible(win.stop_button())) return {};
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(win.busy_label())) + 1,
                      L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(win.busy_label(), text.data(), static_cast<int>(text.size()))));
    return win32::Utf8OfWindowText(text);
  }
  void ClickStop(DialogPeer& peer) override {
    HWND button = Win32Peer(peer).stop_button();
    RECT client{};
    ::GetClientRect(button, &client);
    const LPARAM at = MAKELPARAM(client.right / 2, client.bottom / 2);
    ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(button, WM_LBUTTONUP, 0, at);
  }
};

Win32Probe g_probe;

// Paths as the shell drops them, in the system code page's bytes; a name it cannot spell is
// left out.
std::vector<std::string> DropPaths() {
  std::vector<std::string> paths;
  for (const wchar_t* path : {L"C:\\a.cpp", L"C:\\with space\\b.h",
                              L"C:\\\u3053\u308d\u3053\u308d\\\u304b\u3048\u308b.txt"}) {
    if (auto bytes = BytesOf(path, SystemCodePage())) paths.push_back(std::move(*bytes));
  }
  return paths;
}

INSTANTIATE_TEST_SUITE_P(Win32, DialogPeerContract,
                         ::testing::Values(PeerBackendUnderTest{
                             "Win32", []() -> Backend& { return *g_backend; },
                             []() -> PeerProbe& { return g_probe; }, DropPaths()}),
                         PeerContractName);

}  // namespace
}  // namespace zandrel::shell::contract

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  zandrel::shell::win32::Win32Backend backend;
  zandrel::shell::contract::g_backend = &backend;
  return RUN_ALL_TESTS();
}
