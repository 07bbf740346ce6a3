#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The program's headers first: the system's headers define IDOK and IDCANCEL as macros.
#include "ui/messages.h"
#include "ui/zandrel_app.h"
#include "ui/zandrel_dlg.h"
// Then the system's.
#include "tests/win32/support/win_files.h"
#include "ui/shell/win32/win32_backend.h"
#include "ui/shell/win32/win32_dialog.h"
#include "ui/shell/win32/windows_api.h"
#include "ui/tests/win32/posted_input.h"

namespace zandrel::ui::wintest {

// Answers the program's windows as they open: each window of this thread that activates for the
// first time gets the next step, run on the user-interface thread inside its modal loop. A window
// with no step left is closed with Cancel and counted.
class WindowSteps {
 public:
  explicit WindowSteps(shell::win32::Win32Backend& backend);
  ~WindowSteps();
  WindowSteps(const WindowSteps&) = delete;
  WindowSteps& operator=(const WindowSteps&) = delete;
  void Then(std::function<void(HWND)> step) { steps_.push_back(std::move(step)); }
  int unexpected() const { return unexpected_; }
  std::size_t left() const { return steps_.size(); }
  void Clear() { steps_.clear(); }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam);
  void Activated(HWND window);

  shell::win32::Win32Backend& backend_;
  HHOOK hook_ = nullptr;
  std::deque<std::function<void(HWND)>> steps_;
  std::set<HWND> seen_;
  int unexpected_ = 0;
};

// The main window of a run, once it shows.
struct MainWindow {
  CZandrelDlg& dialog;
  shell::win32::Win32DialogPeer& peer;
  HWND window() const { return peer.window(); }
};

// Runs `app` on `backend`; `body` gets the main window once it is open and must end it.
void RunApp(CZandrelApp& app, shell::win32::Win32Backend& backend, WindowSteps& steps,
            const std::function<void(MainWindow&)>& body);

// The windows run in a fresh folder that holds a settings file renaming MyApp to NewTool.
class WindowTest : public ::testing::Test {
 protected:
  static constexpr std::string_view kSettings = "[Rename]\r\nfrom=MyApp\r\nto=NewTool\r\n";
  void SetUp() override {
    ASSERT_TRUE(zandrel::testing::PutFile(dir_ / L"Zandrel.ini", kSettings));
  }
  // The settings file's path, and what it holds now.
  std::string Settings() const { return dir_.bytes() + "\\Zandrel.ini"; }
  std::string SavedSettings() const {
    return zandrel::testing::GetFile(dir_ / L"Zandrel.ini").value_or("");
  }
  void Run(CZandrelApp& app, const std::function<void(MainWindow&)>& body) {
    RunApp(app, backend_, steps_, body);
  }
  zandrel::testing::WinTempDir dir_;
  shell::win32::Win32Backend backend_;
  WindowSteps steps_{backend_};
};

// Dispatches the thread's messages, through the dialog manager of their windows, until `done`.
void PumpUntil(const std::function<bool()>& done, const std::function<void(const MSG&)>& seen = {});
// Waits for the running drop of `dialog` to end; false when none started.
bool WaitForDrop(CZandrelDlg& dialog, const std::function<void(const MSG&)>& seen = {});

// Clicks the button `id` of `dialog` (BM_CLICK, later).
void Click(HWND dialog, int id);
// Posts a key press (down and up) to the window that has the focus, or `target`.
void PostKey(UINT key, HWND target = nullptr);
// Posts the characters of `text` to `target` as typed.
void PostChars(HWND target, std::wstring_view text);

std::wstring TextOf(HWND window);
// A message box's text (its static control with id 0xFFFF).
std::wstring MessageBoxText(HWND box);
// Saves a picture of `window` (caption and menu included), painted, as the BMP file `path`.
bool SaveBitmap(HWND window, const std::wstring& path);
// A folder for pictures under the build folder (the test's current folder).
std::wstring PictureFolder();

// A program of this build (zandrel.exe, zandrel-cli.exe), beside the test program.
std::wstring ProgramBeside(const wchar_t* name);

// UTF-8 as UTF-16, and as the system code page's bytes.
std::wstring W(std::string_view utf8);
// One of the window's texts as it shows, in the process's language.
inline std::wstring W(const CatalogText& text) { return W(ui_text::Utf8Of(text)); }

}  // namespace zandrel::ui::wintest
