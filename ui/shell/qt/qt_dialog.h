#pragma once

#include <QDialog>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <map>
#include <vector>

#include "ui/shell/backend.h"
#include "ui/shell/dialog_units.h"

class QLabel;
class QPushButton;
class QMenuBar;
class QWidget;
class QMimeData;

namespace zandrel::shell::qt {

// `text` without its mnemonic marks ("終了(&E)" is read "終了(E)", "&&" as "&").
QString WithoutMnemonic(const QString& text);
// The name assistive technology reads for `control` showing `text`: the template's name, else a
// button's text without its mark or a label's text as shown; empty for other controls.
QString AccessibleNameOf(const ControlTemplate& control, const QString& text);

// The property that names the template id of a control's widget.
inline constexpr const char* kIdProperty = "zandrelId";

class QtDialogPeer;

// The Qt window of one dialog template.
class QtDialogWindow final : public QDialog {
 public:
  QtDialogWindow(QtDialogPeer& peer, QWidget* owner, Qt::WindowFlags flags);
  QtDialogPeer& peer() const { return peer_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  QtDialogPeer& peer_;
};

// One dialog template built as Qt widgets, and its input handling.
class QtDialogPeer final : public DialogPeer {
 public:
  QtDialogPeer(const DialogTemplate& dialog, const Resources& resources, DialogEvents& events,
               QWidget* owner);
  ~QtDialogPeer() override;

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

  // Whether control `id` holds the focus.
  bool HasFocus(int id) const;
  // Whether the menu bar's item `id` shows a check mark.
  bool MenuItemChecked(int id) const;
  QtDialogWindow* window() const { return window_; }
  // The widget of control `id`; nullptr when the template has none.
  QWidget* Control(int id) const;
  // The menu bar's item `id`; nullptr when the bar has none.
  QAction* MenuAction(int id) const;
  QMenuBar* menu_bar() const { return menu_bar_; }
  // The window menu's popup, built at each Alt+Space.
  QMenu* system_menu() const { return system_menu_.data(); }
  BaseUnits base_units() const { return units_; }
  const QFont& font() const { return font_; }
  const DialogTemplate& dialog_template() const { return dialog_; }
  bool input_blocked() const { return blocked_; }

  // Handles an event of a widget of this window before the widget does; true consumes it.
  bool Filter(QWidget* target, QEvent* event);
  // Passes a request to close the window on as the command 2; while input is blocked, as a
  // request to stop.
  void RequestClose();

 private:
  void Build();
  QWidget* BuildControl(const ControlTemplate& control, QWidget* client);
  void NameControls();
  void OpenSystemMenu();
  // The id of the control `widget` belongs to, 0 for the window itself.
  int ControlIdOf(const QWidget* widget) const;
  bool HandleKey(QWidget* target, QKeyEvent* key);
  // The menu bar from the keyboard: F10 or Alt alone highlights its first item, Left and Right
  // move, Down, Return or Space open a drop-down (Return and Space carry out a command), Escape
  // leaves the bar for the control that had the focus. No key there reaches the window's buttons.
  bool HandleMenuKey(QKeyEvent* key);
  void EnterMenuBar();
  void LeaveMenuBar();
  bool InMenuBar() const;
  bool HandleDrag(QWidget* target, QEvent* event);
  // The button Return presses when the focus is on no button: the first enabled, visible
  // button with the default style, else OK.
  int DefaultButtonId() const;

  const DialogTemplate& dialog_;
  const Resources& resources_;
  DialogEvents& events_;
  QFont font_;
  BaseUnits units_{};
  QtDialogWindow* window_ = nullptr;
  QWidget* client_ = nullptr;
  QMenuBar* menu_bar_ = nullptr;
  QLabel* busy_ = nullptr;
  QPushButton* stop_ = nullptr;  // beside the busy count
  std::map<int, QWidget*> controls_;
  std::map<int, unsigned> revisions_;
  std::vector<std::pair<int, QString>> system_items_;
  QPointer<QMenu> system_menu_;
  QPointer<QWidget> focus_before_menu_;  // where Escape in the menu bar returns to
  bool alt_alone_ = false;               // Alt is down and no other key came since
  bool ended_ = false;
  bool running_ = false;
  int result_ = 0;
  bool blocked_ = false;
};

}  // namespace zandrel::shell::qt
