#include "ui/shell/qt/qt_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <optional>

#include "ui/shell/qt/qt_font.h"
#include "ui/shell/qt/qt_text.h"
#include "ui/shell/qt/uri_list.h"

namespace zandrel::shell::qt {
namespace {

Qt::WindowFlags FlagsOf(WindowStyle style) {
  Qt::WindowFlags flags = Has(style, WindowStyle::kToolWindow)   ? Qt::Tool
                          : Has(style, WindowStyle::kOverlapped) ? Qt::Window
                                                                 : Qt::Dialog;
  // This hint turns off Qt's default decorations, so the title bar shows just what the template's
  // style asks for.
  flags |= Qt::CustomizeWindowHint;
  if (Has(style, WindowStyle::kCaption)) flags |= Qt::WindowTitleHint;
  if (Has(style, WindowStyle::kSysMenu))
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (Has(style, WindowStyle::kMinimizeBox)) flags |= Qt::WindowMinimizeButtonHint;
  if (Has(style, WindowStyle::kMaximizeBox)) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

// Label edits of a list view open but are never taken: the label returns to its text.
}  // namespace

QtDialogWindow::QtDialogWindow(QtDialogPeer& peer, QWidget* owner, Qt::WindowFlags flags)
    : QDialog(owner, flags), peer_(peer) {}

void QtDialogWindow::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open until End.
  event->ignore();
  peer_.RequestClose();
}

void QtDialogWindow::reject() { peer_.RequestClose(); }

QtDialogPeer::QtDialogPeer(const DialogTemplate& dialog, const Resources& resources,
                           DialogEvents& events, QWidget* owner)
    : dialog_(dialog), resources_(resources), events_(events) {
  // The order matters: the base units are measured from the font, and Build needs both as well as
  // the window.
  font_ = DialogFont(dialog.font, dialog.point_size, resources.texts.fallback_font);
  units_ = BaseUnitsOf(font_);
  window_ = new QtDialogWindow(*this, owner, FlagsOf(dialog.style));
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  Build();
}

QtDialogPeer::~QtDialogPeer() {
  if (system_menu_) system_menu_->deleteLater();
  delete window_;
}

int QtDialogPeer::RunModal() {
  // End may be called before the dialog is run; then no window appears and the stored result is
  // returned.
  if (ended_) return result_;
  running_ = true;
  // Showing and activating can move the focus, so the control chosen beforehand gets it back.
  QWidget* focus = window_->focusWidget();
  window_->show();
  window_->activateWindow();
  if (focus) focus->setFocus(Qt::OtherFocusReason);
  const int result = window_->exec();
  running_ = false;
  return ended_ ? result_ : result;
}

void QtDialogPeer::End(int result) {
  ended_ = true;
  result_ = result;
  // done() leaves the loop directly, since reject() is overridden to ask for a close. Before
  // RunModal the result is just stored.
  if (running_) window_->done(result);
}

void QtDialogPeer::SetText(int id, std::string_view text) {
  QWidget* widget = Control(id);
  if (!widget) return;
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
    edit->setPlainText(FromUtf8(text));
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    combo->setEditText(FromUtf8(text));
    combo->lineEdit()->setCursorPosition(0);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(FromUtf8(text));
    // Labels and buttons have no text-change signal connected, so their revision is counted here;
    // edits and combo boxes count theirs through the signals connected in BuildControl.
    ++revisions_[id];
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(FromUtf8(text));
    ++revisions_[id];
  }
  // What a screen reader says follows the text shown.
  for (const ControlTemplate& control : dialog_.controls) {
    // An edit or combo box shows the user's content, which must not replace its name.
    if (control.id != id || control.kind == ControlKind::kEdit ||
        control.kind == ControlKind::kComboBox) {
      continue;
    }
    widget->setAccessibleName(AccessibleNameOf(control, FromUtf8(text)));
    break;
  }
}

void QtDialogPeer::AppendText(int id, std::string_view text) {
  if (auto* edit = qobject_cast<QPlainTextEdit*>(Control(id))) {
    // A separate cursor extends the document in place, where setPlainText would drop the user's
    // selection and undo history.
    QTextCursor end(edit->document());
    end.movePosition(QTextCursor::End);
    end.insertText(FromUtf8(text));
  } else {
    SetText(id, Text(id) + std::string(text));
  }
}

std::string QtDialogPeer::Text(int id) const {
  QWidget* widget = Control(id);
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) return ToUtf8(edit->toPlainText());
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return ToUtf8(combo->currentText());
  if (auto* label = qobject_cast<QLabel*>(widget)) return ToUtf8(label->text());
  if (auto* button = qobject_cast<QPushButton*>(widget)) return ToUtf8(button->text());
  return {};
}

unsigned QtDialogPeer::TextRevision(int id) const {
  const auto found = revisions_.find(id);
  return found == revisions_.end() ? 0 : found->second;
}

void QtDialogPeer::FocusFirstTabStop() {
  for (const ControlTemplate& control : dialog_.controls) {
    QWidget* widget = Control(control.id);
    // Visibility is read from the style because isVisible() is false for every control until the
    // window is shown.
    if (!widget || !Has(control.style, Style::kTabStop) || !Has(control.style, Style::kVisible) ||
        !widget->isEnabled()) {
      continue;
    }
    widget->setFocus(Qt::TabFocusReason);
    return;
  }
}

bool QtDialogPeer::HasFocus(int id) const {
  QWidget* widget = Control(id);
  QWidget* focus = window_->focusWidget();
  // While a list label is being edited the focus sits in its editor, a descendant of the list.
  return widget && focus && (focus == widget || widget->isAncestorOf(focus));
}

QAction* QtDialogPeer::MenuAction(int id) const {
  if (!menu_bar_) return nullptr;
  return menu_bar_->findChild<QAction*>(QStringLiteral("item%1").arg(id));
}

void QtDialogPeer::CheckMenuItem(int id, bool checked) {
  if (QAction* action = MenuAction(id)) {
    // setChecked() has no effect on an action that is not checkable.
    action->setCheckable(true);
    action->setChecked(checked);
  }
}

bool QtDialogPeer::MenuItemChecked(int id) const {
  const QAction* action = MenuAction(id);
  return action && action->isChecked();
}

void QtDialogPeer::AppendSystemMenu(int id, std::string_view text) {
  system_items_.emplace_back(id, FromUtf8(text));
}

void QtDialogPeer::DefaultSysCommand(int id) {
  // The low four bits of a system command are masked off: 0xF063 becomes 0xF060.
  switch (id & 0xFFF0) {
    case kScRestore:
      window_->showNormal();
      break;
    case kScMinimize:
      window_->showMinimized();
      break;
    case kScClose:
      RequestClose();
      break;
    default:
      break;  // moving belongs to the window manager
  }
}

void QtDialogPeer::SetIcon(const IconResource& icon) {
  QIcon qicon;
  for (const IconImage& image : icon.images) qicon.addPixmap(QPixmap(image.xpm.data()));
  window_->setWindowIcon(qicon);
}

void QtDialogPeer::BlockInput(bool blocked) {
  blocked_ = blocked;
  if (blocked) {
    window_->setCursor(Qt::BusyCursor);
  } else {
    window_->unsetCursor();
    ShowBusy({});
  }
}

void QtDialogPeer::ShowBusy(std::string_view text) {
  if (text.empty()) {
    busy_->hide();
    stop_->hide();
    return;
  }
  busy_->setText(FromUtf8(text));
  busy_->adjustSize();
  stop_->adjustSize();
  const int height = std::max(busy_->height(), stop_->height());
  const int bottom = client_->height() - 4;
  stop_->setGeometry(client_->width() - stop_->width() - 4, bottom - height, stop_->width(),
                     height);
  busy_->setGeometry(stop_->x() - busy_->width() - 2, bottom - height, busy_->width(), height);
  busy_->raise();
  stop_->raise();
  busy_->show();
  stop_->show();
}

void QtDialogPeer::InsertColumn(int id, int column, std::string_view heading, int width) {
  auto* list = qobject_cast<QTreeWidget*>(Control(id));
  if (!list) return;
  if (list->columnCount() <= column) list->setColumnCount(column + 1);
  list->headerItem()->setText(column, FromUtf8(heading));
  list->headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
  list->setColumnWidth(column, width);
}

int QtDialogPeer::InsertItem(int id, int row, std::string_view text) {
  auto* list = qobject_cast<QTreeWidget*>(Control(id));
  if (!list) return -1;
  // With three rows, 10 appends at 3 and -4 inserts at 0; the caller gets the row used.
  row = std::clamp(row, 0, list->topLevelItemCount());
  auto* item = new QTreeWidgetItem();
  item->setText(0, FromUtf8(text));
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  list->insertTopLevelItem(row, item);
  return row;
}

void QtDialogPeer::SetItemText(int id, int row, int column, std::string_view text) {
  auto* list = qobject_cast<QTreeWidget*>(Control(id));
  // A row outside the list is ignored, unlike in InsertItem, which clamps it.
  if (!list || row < 0 || row >= list->topLevelItemCount()) return;
  list->topLevelItem(row)->setText(column, FromUtf8(text));
}

QWidget* QtDialogPeer::Control(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

void QtDialogPeer::RequestClose() {
  if (blocked_) {
    events_.Interrupt();
    return;
  }
  events_.Command(2);
}

}  // namespace zandrel::shell::qt
