// zandrel-bench-window.exe SETTINGS PATH... (absolute, or relative to the current folder): opens
// the main window on the system's dialog manager, drops PATH... on it (WM_DROPFILES, as Explorer
// gives it), answers every question with "変換" and every notice with OK, closes the window when
// the drop has ended and prints the drop's wall time in seconds, from the drop to the window taking
// input again.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "ui/resources.h"
#include "ui/zandrel_app.h"
#include "ui/zandrel_dlg.h"
// The system's headers after the program's, whose IDOK they would spell as a macro.
#include <shlobj.h>

#include "ui/shell/win32/win32_backend.h"
#include "ui/shell/win32/win32_dialog.h"

namespace {

using Clock = std::chrono::steady_clock;

zandrel::ui::CZandrelApp* g_app = nullptr;
zandrel::shell::win32::Win32Backend* g_backend = nullptr;
std::vector<std::wstring> g_paths;
double g_seconds = -1;
bool g_started = false;

void PostDrop(HWND window) {
  std::size_t chars = 1;
  for (const std::wstring& path : g_paths) chars += path.size() + 1;
  HGLOBAL memory =
      ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = {4, 4};
  drop->fWide = TRUE;
  auto* names = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
  for (const std::wstring& path : g_paths) {
    path.copy(names, path.size());
    names += path.size() + 1;
  }
  ::GlobalUnlock(memory);
  ::PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

void StartDrop() {
  auto* dialog = dynamic_cast<zandrel::ui::CZandrelDlg*>(g_app->m_pMainWnd);
  auto* peer =
      dialog ? dynamic_cast<zandrel::shell::win32::Win32DialogPeer*>(dialog->peer()) : nullptr;
  if (peer == nullptr) return;
  const Clock::time_point start = Clock::now();
  dialog->drop_ended = [dialog, start](const zandrel::DropOutcome&) {
    g_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    dialog->EndDialog(2);
  };
  PostDrop(peer->window());
}

// Answers each window as it activates: the main window starts the drop.
LRESULT CALLBACK Answer(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    auto* window = reinterpret_cast<HWND>(wparam);
    auto* dialog = g_app ? g_app->m_pMainWnd : nullptr;
    auto* peer =
        dialog ? dynamic_cast<zandrel::shell::win32::Win32DialogPeer*>(dialog->peer()) : nullptr;
    if (peer && window == peer->window()) {
      if (!g_started) {
        g_started = true;
        g_backend->Post(StartDrop);
      }
    } else if (HWND convert = ::GetDlgItem(window, zandrel::ui::IDC_CONVERT)) {
      ::PostMessageW(convert, BM_CLICK, 0, 0);
    } else if (::GetDlgItem(window, 0xFFFF) != nullptr) {
      ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    }
  }
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 3) {
    std::fputs("usage: zandrel-bench-window SETTINGS PATH...\n", stderr);
    return 2;
  }
  const std::optional<std::string> settings = zandrel::BytesOf(argv[1], zandrel::SystemCodePage());
  // A drop names whole paths; the arguments may be relative to the current folder.
  for (int i = 2; i < argc; ++i) {
    wchar_t full[32768];
    const DWORD n = ::GetFullPathNameW(argv[i], 32768, full, nullptr);
    g_paths.emplace_back(n > 0 && n < 32768 ? std::wstring(full, n) : std::wstring(argv[i]));
  }
  ::LocalFree(argv);
  if (!settings) return 2;
  zandrel::shell::win32::Win32Backend backend;
  zandrel::ui::CZandrelApp app(*settings);
  g_backend = &backend;
  g_app = &app;
  HHOOK hook = ::SetWindowsHookExW(WH_CBT, &Answer, nullptr, ::GetCurrentThreadId());
  app.Run(backend);
  ::UnhookWindowsHookEx(hook);
  if (g_seconds < 0) {
    std::fputs("zandrel-bench-window: the drop did not end\n", stderr);
    return 1;
  }
  std::printf("%.6f\n", g_seconds);
  return 0;
}
