/*
 * Decides what keys, mouse events and drops do in a dialog before its widgets see them. Filter is
 * the entry point: it sends drags to HandleDrag, keys in the menu bar to HandleMenuKey and other
 * keys to HandleKey, which turn them into calls on events_. While blocked_ is set, mouse and key
 * input is swallowed, except for clicks on the stop button and for Escape, which asks for an
 * interruption. Alt is judged over two events, its press and its release, with alt_alone_ carrying
 * the state between them.
 */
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
#include <utility>

#include "ui/shell/qt/qt_dialog.h"
#include "ui/shell/qt/qt_font.h"
#include "ui/shell/qt/qt_text.h"
#include "ui/shell/qt/uri_list.h"

namespace zandrel::shell::qt {
namespace {

// The search starts at the parent, so a list view that has the focus itself does not count, while
// an editor opened inside it does.
bool IsItemEditor(const QWidget* widget) {
  for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (qobject_cast<const QAbstractItemView*>(w)) return true;
  }
  return false;
}

}  // namespace

// Events often arrive at an inner widget, such as the line edit of a combo box or the viewport of
// a list, so the search climbs to the first ancestor that carries an id. Widgets outside any
// control, the menu bar among them, also give 0.
int QtDialogPeer::ControlIdOf(const QWidget* widget) const {
  for (const QWidget* w = widget; w && w != window_; w = w->parentWidget()) {
    const QVariant id = w->property(kIdProperty);
    if (id.isValid()) return id.toInt();
  }
  return 0;
}

// The first button with the default style decides alone: if it is hidden or disabled the result is
// 0, and later buttons are not tried. Only a template with no such button gives 1.
int QtDialogPeer::DefaultButtonId() const {
  for (const ControlTemplate& control : dialog_.controls) {
    if (control.kind != ControlKind::kPushButton || !Has(control.style, Style::kDefPushButton)) {
      continue;
    }
    QWidget* widget = Control(control.id);
    if (widget && widget->isVisible() && widget->isEnabled()) return control.id;
    return 0;  // a disabled default button: Return does nothing
  }
  return 1;
}

void QtDialogPeer::OpenSystemMenu() {
  if (!Has(dialog_.style, WindowStyle::kSysMenu)) return;
  // The menu is rebuilt each time so that it shows the current system_items_. popup() returns at
  // once, so the menu has to outlive this call and is deleted only when the next one replaces it
  // or the window goes.
  if (system_menu_) system_menu_->deleteLater();
  system_menu_ = new QMenu(window_);
  system_menu_->setObjectName(QStringLiteral("systemMenu"));
  const auto add = [this](int id, const QString& text) {
    if (text.isEmpty()) {
      system_menu_->addSeparator();
      return;
    }
    QAction* action = system_menu_->addAction(text);
    action->setObjectName(QStringLiteral("item%1").arg(id));
    QObject::connect(action, &QAction::triggered, window_, [this, id] { events_.SysCommand(id); });
  };
  const ShellTexts& texts = resources_.texts;
  add(kScRestore, FromUtf8(texts.restore));
  if (Has(dialog_.style, WindowStyle::kMinimizeBox)) add(kScMinimize, FromUtf8(texts.minimize));
  system_menu_->addSeparator();
  add(kScClose, FromUtf8(texts.close));
  for (const auto& [id, text] : system_items_) add(id, text);
  system_menu_->popup(window_->mapToGlobal(QPoint(0, 0)));
}

bool QtDialogPeer::InMenuBar() const {
  return menu_bar_ != nullptr && (menu_bar_->hasFocus() || menu_bar_->activeAction() != nullptr);
}

void QtDialogPeer::EnterMenuBar() {
  if (!menu_bar_ || menu_bar_->actions().isEmpty()) return;
  QWidget* focus = window_->focusWidget();
  // Entering again while the bar has the focus must not record the bar as the place to return to.
  if (focus != menu_bar_) focus_before_menu_ = focus;
  menu_bar_->setFocus(Qt::MenuBarFocusReason);
  // The first item is a command: highlighting it opens nothing.
  QAction* first = menu_bar_->actions().first();
  // Making an item with a drop-down active would open it, so then nothing is highlighted, and the
  // first Left or Right goes to item 0.
  if (first->menu()) {
    menu_bar_->setActiveAction(nullptr);
  } else {
    menu_bar_->setActiveAction(first);
  }
}

void QtDialogPeer::LeaveMenuBar() {
  if (!menu_bar_) return;
  menu_bar_->setActiveAction(nullptr);
  // The pointer turns null by itself if the widget was deleted in the meantime; the first tab stop
  // then takes the focus.
  if (focus_before_menu_) {
    focus_before_menu_->setFocus(Qt::MenuBarFocusReason);
  } else {
    FocusFirstTabStop();
  }
  focus_before_menu_ = nullptr;
  menu_bar_->update();
}

bool QtDialogPeer::HandleMenuKey(QKeyEvent* key) {
  QAction* current = menu_bar_->activeAction();
  switch (key->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F10:
      LeaveMenuBar();
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const QList<QAction*> items = menu_bar_->actions();
      if (items.isEmpty()) return true;
      const qsizetype at = current ? items.indexOf(current) : -1;
      const qsizetype step = key->key() == Qt::Key_Right ? 1 : -1;
      // Adding the size keeps the remainder from going negative: with 4 items, Left from item 0
      // gives (0 - 1 + 4) % 4 = 3, and Right from item 3 gives 8 % 4 = 0.
      const qsizetype next = at < 0 ? 0 : (at + step + items.size()) % items.size();
      QAction* action = items.at(next);
      if (action->menu()) {
        // A drop-down is highlighted by opening it, as every menu bar from the keyboard does.
        menu_bar_->setActiveAction(action);
        QList<QAction*> entries = action->menu()->actions();
        for (QAction* entry : entries) {
          if (!entry->isSeparator() && entry->isEnabled()) {
            action->menu()->setActiveAction(entry);
            break;
          }
        }
      } else {
        menu_bar_->setActiveAction(action);
      }
      return true;
    }
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (current && current->menu()) {
        menu_bar_->setActiveAction(current);
      } else if (current && key->key() != Qt::Key_Down && key->key() != Qt::Key_Up) {
        // The focus goes back before the command runs, so the command finds it on the earlier
        // control and may move it without being overruled. Leaving clears the active item, but
        // current still points to the action.
        LeaveMenuBar();
        current->trigger();
      }
      return true;
    default:
      return true;  // the window's own keys wait until the bar is left
  }
}

bool QtDialogPeer::HandleKey(QWidget* target, QKeyEvent* key) {
  if (key->key() == Qt::Key_Space && key->modifiers() == Qt::AltModifier) {
    OpenSystemMenu();
    return true;
  }
  if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
    events_.Command(kIdHelp);
    return true;
  }
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (key->key() != Qt::Key_Escape && !enter) return false;
  // Enter on the number pad carries the keypad modifier, so that one is let through.
  if (key->modifiers() & ~(Qt::KeypadModifier)) return false;
  if (IsItemEditor(target)) return false;  // the label editor takes its own Return and Escape
  if (key->key() == Qt::Key_Escape) {
    events_.Command(2);
    return true;
  }
  if (auto* button = qobject_cast<QPushButton*>(target)) {
    events_.Command(ControlIdOf(button));
    return true;
  }
  const int id = ControlIdOf(target);
  // An edit that wants Return keeps it for a new line; Escape was dealt with above and closes even
  // from there.
  for (const ControlTemplate& control : dialog_.controls) {
    if (control.id == id && control.kind == ControlKind::kEdit &&
        Has(control.style, Style::kWantReturn)) {
      return false;
    }
  }
  if (const int button = DefaultButtonId(); button != 0) events_.Command(button);
  return true;
}

namespace {

// The dropped local paths as bytes, in drop order; nullopt when the drop holds anything else.
std::optional<std::vector<std::string>> DroppedPaths(const QMimeData* data) {
  if (data == nullptr) return std::nullopt;
  const QString uri_list = QStringLiteral("text/uri-list");
  // The raw list is preferred because file names are bytes: going through QUrl and QString could
  // change a name that is not valid Unicode.
  if (data->hasFormat(uri_list)) {
    const QByteArray list = data->data(uri_list);
    return LocalPathsOfUriList(
        std::string_view(list.constData(), static_cast<std::size_t>(list.size())));
  }
  if (!data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
  std::vector<std::string> paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return std::nullopt;
    paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  return paths;
}

}  // namespace

bool QtDialogPeer::HandleDrag(QWidget* target, QEvent* event) {
  // Drag enter and drag move events derive from QDropEvent in Qt, so the cast holds for the three
  // event types Filter passes here.
  auto* drag = static_cast<QDropEvent*>(event);
  const int id = ControlIdOf(target);
  std::optional<std::vector<std::string>> paths;
  if (!blocked_ && events_.TakesDrops(id)) paths = DroppedPaths(drag->mimeData());
  if (!paths) {
    drag->ignore();
    return true;  // no control takes a refused drop as text either
  }
  drag->setDropAction(Qt::CopyAction);
  drag->accept();
  if (event->type() == QEvent::Drop) {
    // Handled once the drop has returned to the file manager.
    QMetaObject::invokeMethod(
        window_,
        [this, id, paths = std::move(*paths)]() mutable {
          // Input may have been blocked between the drop and this queued call, so the state is
          // tested again. If the window is destroyed first, Qt discards the call.
          if (!blocked_) events_.DropFiles(id, std::move(paths));
        },
        Qt::QueuedConnection);
  }
  return true;
}

bool QtDialogPeer::Filter(QWidget* target, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return HandleDrag(target, event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      // The stop button is the one control that works while the window is busy.
      return blocked_ && target != stop_;
    case QEvent::KeyRelease: {
      if (blocked_) return true;
      const auto* key = static_cast<QKeyEvent*>(event);
      // The flag is cleared as it is read, so one press of Alt enters or leaves the bar once.
      if (key->key() == Qt::Key_Alt && !key->isAutoRepeat() && std::exchange(alt_alone_, false)) {
        if (InMenuBar()) {
          LeaveMenuBar();
        } else {
          EnterMenuBar();
        }
        return true;
      }
      return false;
    }
    case QEvent::ShortcutOverride:
      // Alt alone is handled here, at its release, and not by the menu bar's own navigation,
      // which differs between styles.
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt) return true;
      return blocked_;
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
      return blocked_;
    case QEvent::KeyPress:
      if (blocked_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
          events_.Interrupt();
        }
        return true;
      }
      {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Alt) {
          // Alt pressed with Shift or Ctrl held does not count as alone, and auto-repeat does not
          // set the flag again. Any other key clears it below: in Alt+Space, Space resets the
          // flag, so releasing Alt afterwards leaves the menu bar alone.
          if (!key->isAutoRepeat()) alt_alone_ = (key->modifiers() & ~Qt::AltModifier) == 0;
          return true;  // Alt alone is the menu bar's, as its release decides
        }
        alt_alone_ = false;
        if (menu_bar_ && target == menu_bar_) {
          const bool window_key = key->key() == Qt::Key_F1 || (key->key() == Qt::Key_Space &&
                                                               key->modifiers() == Qt::AltModifier);
          if (!window_key) return HandleMenuKey(key);
          LeaveMenuBar();  // help and the window menu work from the bar too
        }
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier && menu_bar_) {
          EnterMenuBar();
          return true;
        }
        return HandleKey(target, key);
      }
    default:
      return false;
  }
}

}  // namespace zandrel::shell::qt
