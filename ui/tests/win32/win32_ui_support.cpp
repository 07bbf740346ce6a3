/*
 * Lets a test drive the program's real windows from the thread that owns them. A CBT hook sees
 * each window's first activation, takes the next queued step and posts it to the backend, so that
 * it runs inside that window's own message loop. RunApp relies on this: it queues a step that
 * hands the main window to the test's body, so steps for windows opened by the body are queued
 * after it. The other functions post input, pump messages until a condition holds, and read back a
 * window's text or pixels.
 */
#include "ui/tests/win32/win32_ui_support.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>

#include "platform/win32/wide_text.h"

namespace zandrel::ui::wintest {
namespace {

// A hook procedure gets no pointer of its own, so it finds the WindowSteps object here. Only the
// latest one constructed gets the events.
WindowSteps* g_steps = nullptr;

}  // namespace

WindowSteps::WindowSteps(shell::win32::Win32Backend& backend) : backend_(backend) {
  g_steps = this;
  hook_ = ::SetWindowsHookExW(WH_CBT, &WindowSteps::Hook, nullptr, ::GetCurrentThreadId());
}

WindowSteps::~WindowSteps() {
  if (hook_) ::UnhookWindowsHookEx(hook_);
  // A later object may have put itself here; its pointer must survive the end of this one.
  if (g_steps == this) g_steps = nullptr;
}

LRESULT CALLBACK WindowSteps::Hook(int code, WPARAM wparam, LPARAM lparam) {
  if (g_steps != nullptr) {
    auto* window = reinterpret_cast<HWND>(wparam);
    if (code == HCBT_ACTIVATE) g_steps->Activated(window);
    // The system reuses window handles. Without this, a new window with an old handle would count
    // as seen and get no step.
    if (code == HCBT_DESTROYWND) g_steps->seen_.erase(window);
  }
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

void WindowSteps::Activated(HWND window) {
  // insert() reports false for a window already seen, so coming back to the front after a message
  // box uses up no second step.
  if (window == nullptr || !::IsWindow(window) || !seen_.insert(window).second) return;
  if (steps_.empty()) {
    ++unexpected_;
    wchar_t type[64] = L"";
    ::GetClassNameW(window, type, 64);
    ADD_FAILURE() << "a window opened with no step for it: "
                  << BytesOf(TextOf(window) + L" (" + type + L"): " + MessageBoxText(window),
                             CP_UTF8)
                         .value_or("?");
    ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // The step leaves the queue before it runs, so a window opened by the step itself takes the one
  // after it.
  std::function<void(HWND)> step = std::move(steps_.front());
  steps_.pop_front();
  // Runs once the window's modal loop takes messages.
  backend_.Post([window, step = std::move(step)] { step(window); });
}

void RunApp(CZandrelApp& app, shell::win32::Win32Backend& backend, WindowSteps& steps,
            const std::function<void(MainWindow&)>& body) {
  steps.Then([&app, &body](HWND) {
    auto* dialog = dynamic_cast<CZandrelDlg*>(app.m_pMainWnd);
    auto* peer = dialog ? dynamic_cast<shell::win32::Win32DialogPeer*>(dialog->peer()) : nullptr;
    // A failed assertion leaves only this lambda: the body is then not run.
    ASSERT_NE(peer, nullptr);
    MainWindow main{*dialog, *peer};
    body(main);
  });
  app.Run(backend);
}

void PumpUntil(const std::function<bool()>& done, const std::function<void(const MSG&)>& seen) {
  MSG message;
  // GetMessageW blocks, so `done` has to become true through the handling of some message. WM_QUIT
  // (0) and an error (-1) end the loop too.
  while (!done() && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (seen) seen(message);
    HWND root = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    // IsDialogMessageW translates and dispatches what it accepts; going on to the calls below
    // would deliver the message twice.
    if (root && ::IsDialogMessageW(root, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

bool WaitForDrop(CZandrelDlg& dialog, const std::function<void(const MSG&)>& seen) {
  const int before = dialog.drops_started();
  bool ended = false;
  // The dialog's own handler is set aside during the wait and put back afterwards, because the
  // temporary one refers to a local variable.
  auto previous = dialog.drop_ended;
  dialog.drop_ended = [&](const DropOutcome&) { ended = true; };
  PumpUntil([&] { return ended; }, seen);
  dialog.drop_ended = previous;
  return ended || dialog.drops_started() > before;
}

void Click(HWND dialog, int id) { ::PostMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

void PostKey(UINT key, HWND target) {
  if (target == nullptr) target = ::GetFocus();
  ::PostMessageW(target, WM_KEYDOWN, key, 1);
  ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

void PostChars(HWND target, std::wstring_view text) {
  for (wchar_t c : text) ::PostMessageW(target, WM_CHAR, c, 1);
}

std::wstring TextOf(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  // The reported length can be larger than the text, so the string is cut to what was really
  // copied.
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

std::wstring MessageBoxText(HWND box) { return TextOf(::GetDlgItem(box, 0xFFFF)); }

bool SaveBitmap(HWND window, const std::wstring& path) {
  // Every paint the window still owes is done first.
  ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT box{};
  ::GetWindowRect(window, &box);
  const int width = box.right - box.left, height = box.bottom - box.top;
  HDC source = ::GetWindowDC(window);
  HDC memory = ::CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  const bool copied = ::BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY) != 0;
  ::SelectObject(memory, old);
  // Rows of a bitmap are padded to a multiple of 4 bytes: a width of 5 takes 15 bytes of pixels
  // and a stride of 16.
  const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
  const DWORD size = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER file{
      0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0, 0,
      sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
  bool written = false;
  HANDLE out = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (copied && out != INVALID_HANDLE_VALUE) {
    DWORD n = 0;
    written = ::WriteFile(out, &file, sizeof file, &n, nullptr) &&
              ::WriteFile(out, &info.bmiHeader, sizeof info.bmiHeader, &n, nullptr) &&
              ::WriteFile(out, bits, size, &n, nullptr);
  }
  if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(window, source);
  return written;
}

std::wstring PictureFolder() {
  const std::wstring folder = L"pictures";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

std::wstring ProgramBeside(const wchar_t* name) {
  wchar_t path[MAX_PATH] = L"";
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  // Keeps the last separator. With none found, npos + 1 wraps to 0 and the bare name is returned.
  folder.resize(folder.find_last_of(L"\\/") + 1);
  return folder + name;
}

std::wstring W(std::string_view utf8) { return WideOf(utf8, CP_UTF8).value_or(L""); }

}  // namespace zandrel::ui::wintest
