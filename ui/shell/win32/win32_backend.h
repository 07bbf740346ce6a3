#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/shell/backend.h"
#include "ui/shell/win32/code_page_converter.h"
#include "ui/shell/win32/windows_api.h"

namespace zandrel::shell::win32 {

// The shell's windows on the system's own dialog manager, in the ANSI code page.
class Win32Backend final : public Backend {
 public:
  Win32Backend();
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  void UseResources(const Resources& resources) override;
  std::unique_ptr<DialogPeer> CreateDialog(const DialogTemplate& dialog, const Resources& resources,
                                           DialogEvents& events, DialogPeer* owner) override;
  // A message box of the system; Escape answers a question with no.
  int MessageBox(DialogPeer* owner, std::string_view caption, std::string_view text,
                 MessageBoxButtons buttons) override;
  void EndMessageBoxes() override;
  // Opens the file with the program the system registers for it.
  bool ShowHelp(DialogPeer* owner, const std::string& path) override;
  char PathSeparator() const override { return '\\'; }
  // The path in the code page with '/' between its parts, as the shell splits it.
  std::string ExecutablePath() const override;
  bool HasJapaneseFont() const override;
  const TextConverter& Converter() const override { return converter_; }
  bool OnUiThread() const override;
  void Post(std::function<void()> call) override;
  void Call(std::function<void()> call) override;
  void RunInBackground(std::function<void()> work, std::function<void()> done) override;
  // The end of the session (WM_ENDSESSION) and a close request to the program's hidden window.
  void WatchTermination(std::function<void()> request) override;

  unsigned code_page() const { return converter_.code_page(); }
  const ShellTexts& texts() const { return texts_; }
  // A notice of the backend's own (UTF-8) over `owner`, captioned with the program's name.
  void Notice(HWND owner, std::string_view text);
  // The system asks the program to end: the open message boxes give their Escape answer, then
  // the watcher hears it; until the next watch begins, later boxes go to stderr instead.
  void RequestTermination();
  // The hidden window that runs the calls posted to the user-interface thread.
  HWND call_window() const { return call_window_; }

 private:
  // Shows the help page `page` (HTML, UTF-8) as text in a window of its own over `owner`.
  void ShowHelpText(HWND owner, std::string_view page);
  static LRESULT CALLBACK CallWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK BoxFilter(int code, WPARAM wparam, LPARAM lparam);
  // Centres the message box being opened over its owner as it is activated.
  static LRESULT CALLBACK BoxOpening(int code, WPARAM wparam, LPARAM lparam);
  // Runs the system's message box with BoxOpening watching.
  int RunBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style);

  CodePageConverter converter_;
  ShellTexts texts_{};
  HWND help_ = nullptr;  // the window that shows the help as text, once opened
  DWORD ui_thread_;
  HWND call_window_ = nullptr;
  std::function<void()> termination_request_;
  bool ending_ = false;  // a termination request came: boxes are not shown, their text on stderr
  struct OpenBox {
    HWND window;
    bool question;
    HWND owner;  // the window it opens over, centred on it
    bool centred = false;
  };
  std::vector<OpenBox> boxes_;  // the message boxes open, the latest last
  HHOOK box_filter_ = nullptr;
};

}  // namespace zandrel::shell::win32
