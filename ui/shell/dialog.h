#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/shell/backend.h"
#include "ui/shell/widget_text.h"
#include "ui/shell/wnd.h"

namespace zandrel::shell {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

class CDialog;

// One run of a dialog's data exchange: towards the controls or, with `save`, from them.
struct CDataExchange {
  CDialog& dialog;
  bool save;
};

// Exchanges the text of control `id` with `value` (bytes; CR LF line ends).
void DDX_Text(CDataExchange& dx, int id, std::string& value);
// Attaches `control` to control `id` at the first exchange.
void DDX_Control(CDataExchange& dx, int id, CWnd& control);

// A modal dialog bound to one dialog template of the program's resources.
class CDialog : public CWnd, private DialogEvents {
 public:
  // `parent` null: the application's main window owns it while it runs.
  explicit CDialog(int template_id, CWnd* parent = nullptr);
  ~CDialog() override;

  // Builds the window, runs OnInitDialog and the modal loop; returns the EndDialog result, or
  // -1 when the window cannot be created.
  virtual int DoModal();
  // Ends the modal loop with `result`.
  void EndDialog(int result);
  // Runs the exchange towards the controls; TRUE puts the focus on the first tab stop.
  virtual bool OnInitDialog();
  virtual void DoDataExchange(CDataExchange& dx) { (void)dx; }
  // Runs DoDataExchange from (`save`) or towards the controls; false when the window is gone.
  bool UpdateData(bool save = true);
  // Reads the controls, then ends with 1.
  virtual void OnOK();
  // Ends with 2 without reading the controls.
  virtual void OnCancel();
  // The user asks to stop what the window is busy with while it takes no input; does nothing
  // unless a dialog has something to stop.
  virtual void OnInterrupt() {}
  // The system asks the program to end while this is its main window: the command 2, as the
  // close box gives it when the window takes input.
  virtual void OnTerminationRequest() { Command(IDCANCEL); }

  // The window menu: appends a separator (empty `text`) or an item.
  void AppendSystemMenu(int id, std::string_view text);
  // Shows the menu bar's item `id` checked or not.
  void CheckMenuItem(int id, bool checked);
  // The system's own processing of a window-menu command.
  void DefaultSysCommand(int id);
  // Gives the window the icon resource `icon_id`.
  void SetIcon(int icon_id);

  // Control texts as bytes, kept unchanged while the user does not edit them.
  void SetDlgItemText(int id, std::string bytes);
  std::string GetDlgItemText(int id) const;
  // Adds `bytes` to the end of control `id`'s text: appended to the control where the text
  // converts piecewise and the user left it alone, set whole otherwise.
  void AppendDlgItemText(int id, std::string_view bytes);

  // Handles command `id` as a button or a menu item of the window gives it: this dialog's map,
  // then the application's command map; a command that neither handles does nothing.
  void SendCommand(int id) { Command(id); }

  // The window, while the dialog runs; nullptr otherwise.
  DialogPeer* peer() const { return peer_.get(); }
  const MessageMap* GetMessageMap() const override;

 protected:
  // The result a command that nothing handles leaves: the application's command map.
  bool RouteCommand(int id);

 private:
  void Command(int id) override;
  void SysCommand(int id) override;
  bool TakesDrops(int control_id) const override;
  void DropFiles(int control_id, std::vector<std::string> paths) override;
  void Interrupt() override { OnInterrupt(); }
  void AttachControl(int id, CWnd& control);
  friend void DDX_Control(CDataExchange& dx, int id, CWnd& control);

  int template_id_;
  CWnd* parent_window_;
  std::unique_ptr<DialogPeer> peer_;
  std::map<int, ExchangedText> texts_;
  std::map<int, unsigned> revisions_;  // the text revision each control had after our last set
  std::map<int, CWnd*> controls_;
};

}  // namespace zandrel::shell
