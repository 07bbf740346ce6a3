#pragma once

#include <map>
#include <string>
#include <vector>

#include "ui/shell/backend.h"
#include "ui/shell/win32/windows_api.h"

namespace zandrel::shell::win32 {

class Win32Backend;

// One dialog template as a window of the system's dialog manager, run by a modal loop of its own
// over a modeless dialog, so the window exists and is initialised before it shows.
class Win32DialogPeer final : public DialogPeer {
 public:
  Win32DialogPeer(Win32Backend& backend, const DialogTemplate& dialog, const Resources& resources,
                  DialogEvents& events, HWND owner);
  ~Win32DialogPeer() override;
  Win32DialogPeer(const Win32DialogPeer&) = delete;
  Win32DialogPeer& operator=(const Win32DialogPeer&) = delete;

  int RunModal() override;
  void End(int result) override;
  void SetText(int id, std::string_view text) override;
  void AppendText(int id, std::string_view text) override;
  std::string Text(int id) const override;
  unsigned TextRevision(int id) const override;
  void FocusFirstTabStop() override;
  void CheckMenuItem(int id, bool checked) override;
  void AppendSystemMenu(int id, std::string_view text) override;
  void DefaultSysCommand(int id) override;
  void SetIcon(const IconResource& icon) override;
  void BlockInput(bool blocked) override;
  void ShowBusy(std::string_view text) override;
  void InsertColumn(int id, int column, std::string_view heading, int width) override;
  int InsertItem(int id, int row, std::string_view text) override;
  void SetItemText(int id, int row, int column, std::string_view text) override;

  // The dialog window; nullptr when it could not be made.
  HWND window() const { return window_; }
  // The window of control `id`; nullptr when the template has none.
  HWND Control(int id) const;
  HWND busy_label() const { return busy_; }
  HWND stop_button() const { return stop_; }
  HMENU menu() const { return menu_; }
  bool input_blocked() const { return blocked_; }
  bool running() const { return running_; }
  // Handles the list of a drop (WM_DROPFILES) on the control under its point; releases it.
  void Drop(HDROP drop);

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void HandleCommand(WPARAM wparam, LPARAM lparam);
  // Input for this window before the dialog manager sees it; true when it is used up.
  bool PreTranslate(const MSG& message);
  bool IsOwnWindow(HWND window) const;
  // Return: the focused button, else the first default button (none when it is disabled), else
  // OK; a field that takes Return keeps it. True when it is used up.
  bool Return();
  // Escape in a multi-line field closes the window now, as in any other control, rather than
  // through the close the field would post. True when it is used up.
  bool Escape();
  void RequestClose();
  // Refuses a character the code page cannot spell that the user put into control `id`.
  void CheckTyped(int id);
  void SetWindowTextOf(int id, HWND control, const std::wstring& text);
  const ControlTemplate* TemplateOf(int id) const;

  Win32Backend& backend_;
  const DialogTemplate& dialog_;
  const Resources& resources_;
  DialogEvents& events_;
  HWND owner_;
  HWND window_ = nullptr;
  HMENU menu_ = nullptr;
  HWND busy_ = nullptr;
  HWND stop_ = nullptr;
  HICON big_icon_ = nullptr;
  HICON small_icon_ = nullptr;
  HICON control_icon_ = nullptr;
  HWND focus_ = nullptr;  // where the focus goes when the window shows
  std::map<int, unsigned> revisions_;
  std::map<int, std::wstring> accepted_;  // each field's last text that the code page spells
  int setting_ = 0;                       // the program is changing a control's text
  bool system_menu_trimmed_ = false;
  WPARAM last_sys_command_ = 0;
  LPARAM last_sys_point_ = 0;
  bool blocked_ = false;
  bool ended_ = false;
  bool running_ = false;
  int result_ = 0;
};

}  // namespace zandrel::shell::win32
