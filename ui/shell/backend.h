#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/shell/templates.h"
#include "ui/shell/text_converter.h"

namespace zandrel::shell {

// The system commands of the window menu, with the values of the platform's dialog manager.
inline constexpr int kScMove = 0xF010;
inline constexpr int kScMinimize = 0xF020;
inline constexpr int kScClose = 0xF060;
inline constexpr int kScRestore = 0xF120;
// The help command that F1 gives, as the framework numbers it.
inline constexpr int kIdHelp = 57670;
// The answers of a question with yes and no, as the platform's message box numbers them.
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// The buttons of a message box.
enum class MessageBoxButtons {
  kOk,     // OK alone; the result is 1
  kYesNo,  // はい (kIdYes, the default) and いいえ (kIdNo, also Escape and closing)
};

// What a window tells the object it belongs to. Called on the user-interface thread.
class DialogEvents {
 public:
  virtual ~DialogEvents() = default;
  // A command: a button, a menu item, Return (the focused or default button), Escape or a
  // request to close the window (2).
  virtual void Command(int id) = 0;
  // An item of the window menu.
  virtual void SysCommand(int id) = 0;
  // Whether files dropped on control `control_id` (0 for the window itself) are taken.
  virtual bool TakesDrops(int control_id) const = 0;
  // Local paths as bytes, in drop order, dropped on `control_id`.
  virtual void DropFiles(int control_id, std::vector<std::string> paths) = 0;
  // While input is blocked: the user asks to stop what the window is busy with (Escape, a
  // request to close, or the busy indicator's stop button).
  virtual void Interrupt() {}
};

// One window built from a dialog template by a backend. Texts are UTF-8 with LF line ends: the
// shell's byte strings pass the backend's TextConverter on their way.
class DialogPeer {
 public:
  virtual ~DialogPeer() = default;
  // Shows the window and runs its modal loop until End(); returns End()'s result at once when
  // End() came first.
  virtual int RunModal() = 0;
  virtual void End(int result) = 0;
  virtual void SetText(int id, std::string_view text) = 0;
  virtual void AppendText(int id, std::string_view text) = 0;
  virtual std::string Text(int id) const = 0;
  // Counts every change of a control's text, by the program or the user.
  virtual unsigned TextRevision(int id) const = 0;
  virtual void FocusFirstTabStop() = 0;
  // Shows the menu bar's item `id` with a check mark, or without one.
  virtual void CheckMenuItem(int id, bool checked) = 0;
  // Appends an item to the window menu; `text` empty makes a separator.
  virtual void AppendSystemMenu(int id, std::string_view text) = 0;
  // Carries out a system command: restore, minimise, move; close gives the command 2.
  virtual void DefaultSysCommand(int id) = 0;
  virtual void SetIcon(const IconResource& icon) = 0;
  // Whether the window takes input; a blocked window ignores its input and every drop.
  virtual void BlockInput(bool blocked) = 0;
  // Shows `text` (UTF-8) in the window's busy indicator, with its stop button; an empty text
  // hides both.
  virtual void ShowBusy(std::string_view text) = 0;
  // List views: report-style columns and rows of texts.
  virtual void InsertColumn(int id, int column, std::string_view heading, int width) = 0;
  virtual int InsertItem(int id, int row, std::string_view text) = 0;
  virtual void SetItemText(int id, int row, int column, std::string_view text) = 0;
};

// The system below the shell: windows, message boxes, help and the user-interface thread.
class Backend {
 public:
  virtual ~Backend() = default;
  // The program's resources, before its first window: the texts and fonts of the backend's own.
  virtual void UseResources(const Resources& resources) { (void)resources; }
  // Builds the window of `dialog` with its controls, owned by `owner` (may be null).
  virtual std::unique_ptr<DialogPeer> CreateDialog(const DialogTemplate& dialog,
                                                   const Resources& resources, DialogEvents& events,
                                                   DialogPeer* owner) = 0;
  // A modal message over `owner` with `buttons`; returns the id of the answer.
  virtual int MessageBox(DialogPeer* owner, std::string_view caption, std::string_view text,
                         MessageBoxButtons buttons) = 0;
  // Ends every open message box with its Escape answer (いいえ, or OK for a notice), latest first.
  virtual void EndMessageBoxes() {}
  // Opens the HTML help file at `path` in the help window; false when it cannot be read.
  virtual bool ShowHelp(DialogPeer* owner, const std::string& path) = 0;
  // The separator of the system's paths as it writes them to the user.
  virtual char PathSeparator() const { return '/'; }
  // The running executable's path.
  virtual std::string ExecutablePath() const = 0;
  // Whether a font that shows Japanese text is installed.
  virtual bool HasJapaneseFont() const = 0;
  // How the system code page's bytes become the windows' UTF-8 and back.
  virtual const TextConverter& Converter() const = 0;
  virtual bool OnUiThread() const = 0;
  // Runs `call` on the user-interface thread soon.
  virtual void Post(std::function<void()> call) = 0;
  // Runs `call` on the user-interface thread and returns when it has run.
  virtual void Call(std::function<void()> call) = 0;
  // Runs `work` on a thread of its own, then `done` on the user-interface thread.
  virtual void RunInBackground(std::function<void()> work, std::function<void()> done) = 0;
  // Calls `request` on the user-interface thread each time the system asks the program to end;
  // an empty `request` stops the watch. By default the backend hears no such request.
  virtual void WatchTermination(std::function<void()> request) { (void)request; }
};

// The backend this program is built with, over the command line (which it may shorten).
std::unique_ptr<Backend> CreateDefaultBackend(int& argc, char** argv);

}  // namespace zandrel::shell
