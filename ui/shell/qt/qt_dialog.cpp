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
#include "ui/shell/uri_list.h"

namespace zandrel::shell::qt {
namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

// A control's own text without its mnemonic marks, as a screen reader reads it.
QString WithoutMnemonic(QString text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

Qt::WindowFlags FlagsOf(WindowStyle style) {
  Qt::WindowFlags flags = Has(style, WindowStyle::kToolWindow)   ? Qt::Tool
                          : Has(style, WindowStyle::kOverlapped) ? Qt::Window
                                                                 : Qt::Dialog;
  flags |= Qt::CustomizeWindowHint;
  if (Has(style, WindowStyle::kCaption)) flags |= Qt::WindowTitleHint;
  if (Has(style, WindowStyle::kSysMenu))
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (Has(style, WindowStyle::kMinimizeBox)) flags |= Qt::WindowMinimizeButtonHint;
  if (Has(style, WindowStyle::kMaximizeBox)) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

// Label edits of a list view open but are never taken: the label returns to its text.
class UnacceptedLabelEdits final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    if (index.column() != 0) return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
};

// Whether `widget` is the editor of an item view (a label being edited).
bool IsItemEditor(const QWidget* widget) {
  for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (qobject_cast<const QAbstractItemView*>(w)) return true;
  }
  return false;
}

}  // namespace

QtDialogWindow::QtDialogWindow(QtDialogPeer& peer, QWidget* owner, Qt::WindowFlags flags)
    : QDialog(owner, flags), peer_(peer) {}

void QtDialogWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  peer_.RequestClose();
}

void QtDialogWindow::reject() { peer_.RequestClose(); }

QtDialogPeer::QtDialogPeer(const DialogTemplate& dialog, const Resources& resources,
                           DialogEvents& events, QWidget* owner)
    : dialog_(dialog), resources_(resources), events_(events) {
  font_ = DialogFont(dialog.font, dialog.point_size);
  units_ = BaseUnitsOf(font_);
  window_ = new QtDialogWindow(*this, owner, FlagsOf(dialog.style));
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  Build();
}

QtDialogPeer::~QtDialogPeer() {
  if (system_menu_) system_menu_->deleteLater();
  delete window_;
}

void QtDialogPeer::Build() {
  window_->setFont(font_);
  window_->setWindowTitle(FromUtf8(dialog_.caption));
  window_->setObjectName(QStringLiteral("dialog%1").arg(dialog_.id));
  window_->setAcceptDrops(true);
  const PixelRect size = ToPixels(units_, 0, 0, dialog_.cx, dialog_.cy);
  int top = 0;
  if (const MenuTemplate* menu = dialog_.menu ? resources_.Menu(dialog_.menu) : nullptr) {
    menu_bar_ = new QMenuBar(window_);
    menu_bar_->setObjectName(QStringLiteral("menu%1").arg(menu->id));
    const auto add_command = [this](auto* owner, const MenuItem& item) {
      QAction* action = owner->addAction(FromUtf8(item.text));
      action->setObjectName(QStringLiteral("item%1").arg(item.id));
      const int id = item.id;
      QObject::connect(action, &QAction::triggered, window_, [this, id] {
        if (!blocked_) events_.Command(id);
      });
    };
    for (const MenuItem& item : menu->items) {
      if (item.kind == MenuKind::kCommand) {
        add_command(menu_bar_, item);
      } else if (item.kind == MenuKind::kPopup) {
        QMenu* popup = menu_bar_->addMenu(FromUtf8(item.text));
        for (const MenuItem& sub : item.items) {
          if (sub.kind == MenuKind::kSeparator) {
            popup->addSeparator();
          } else {
            add_command(popup, sub);
          }
        }
      }
    }
    top = menu_bar_->sizeHint().height();
    menu_bar_->setGeometry(0, 0, size.width, top);
  }
  client_ = new QWidget(window_);
  client_->setObjectName(QStringLiteral("client"));
  client_->setGeometry(0, top, size.width, size.height);
  client_->setAcceptDrops(true);
  QWidget* previous = nullptr;
  for (const ControlTemplate& control : dialog_.controls) {
    QWidget* widget = BuildControl(control, client_);
    if (Has(control.style, Style::kTabStop) && widget->focusPolicy() != Qt::NoFocus) {
      if (previous) QWidget::setTabOrder(previous, widget);
      previous = widget;
    }
  }
  NameControls();
  busy_ = new QLabel(client_);
  busy_->setObjectName(QStringLiteral("busy"));
  busy_->setAutoFillBackground(true);
  busy_->setFrameShape(QFrame::Box);
  busy_->hide();
  // No resizing, no maximising: the window keeps the template's size.
  window_->setFixedSize(size.width, size.height + top);
}

QWidget* QtDialogPeer::BuildControl(const ControlTemplate& control, QWidget* client) {
  const PixelRect box = ToPixels(units_, control.x, control.y, control.cx, control.cy);
  const QString text = FromUtf8(control.text);
  QWidget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::kPushButton: {
      auto* button = new QPushButton(text, client);
      button->setAutoDefault(Has(control.style, Style::kDefPushButton));
      button->setFlat(Has(control.style, Style::kFlat));
      button->setFocusPolicy(Has(control.style, Style::kTabStop) ? Qt::StrongFocus
                                                                 : Qt::ClickFocus);
      const int id = control.id;
      QObject::connect(button, &QPushButton::clicked, window_, [this, id] {
        if (!blocked_) events_.Command(id);
      });
      widget = button;
      break;
    }
    case ControlKind::kStatic: {
      auto* label = new QLabel(client);
      label->setTextFormat(Qt::PlainText);
      label->setText(text);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setFocusPolicy(Qt::NoFocus);
      widget = label;
      break;
    }
    case ControlKind::kIcon: {
      auto* label = new QLabel(client);
      label->setFocusPolicy(Qt::NoFocus);
      if (const IconResource* icon = resources_.Icon(control.icon)) {
        for (const IconImage& image : icon->images) {
          if (image.size == 32) label->setPixmap(QPixmap(image.xpm.data()));
        }
      }
      widget = label;
      // A static icon takes the icon's size, whatever the template says.
      widget->setGeometry(box.x, box.y, 32, 32);
      break;
    }
    case ControlKind::kEdit: {
      auto* edit = new QPlainTextEdit(client);
      edit->setLineWrapMode(QPlainTextEdit::NoWrap);
      edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      edit->setTabChangesFocus(true);
      edit->setPlainText(text);
      edit->viewport()->setAcceptDrops(true);
      const int id = control.id;
      QObject::connect(edit, &QPlainTextEdit::textChanged, window_,
                       [this, id] { ++revisions_[id]; });
      widget = edit;
      break;
    }
    case ControlKind::kComboBox: {
      auto* combo = new QComboBox(client);
      combo->setEditable(true);
      combo->setInsertPolicy(QComboBox::NoInsert);
      combo->setEditText(text);
      const int id = control.id;
      QObject::connect(combo->lineEdit(), &QLineEdit::textChanged, window_,
                       [this, id] { ++revisions_[id]; });
      widget = combo;
      break;
    }
    case ControlKind::kListView: {
      auto* list = new QTreeWidget(client);
      list->setRootIsDecorated(false);
      list->setColumnCount(0);
      list->setSortingEnabled(false);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      if (Has(control.style, Style::kNoSortHeader)) list->header()->setSectionsClickable(false);
      list->header()->setStretchLastSection(false);
      list->setItemDelegate(new UnacceptedLabelEdits(list));
      list->setEditTriggers(Has(control.style, Style::kEditLabels)
                                ? QAbstractItemView::SelectedClicked |
                                      QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::DoubleClicked
                                : QAbstractItemView::NoEditTriggers);
      list->viewport()->setAcceptDrops(true);
      widget = list;
      break;
    }
  }
  widget->setProperty(kIdProperty, control.id);
  if (control.kind != ControlKind::kIcon) {
    int height = box.height;
    // A combo box's template height includes its list; the field itself is one line high.
    if (control.kind == ControlKind::kComboBox) height = units_.y + 8;
    widget->setGeometry(box.x, box.y, box.width, height);
  }
  if (control.kind != ControlKind::kStatic && control.kind != ControlKind::kIcon) {
    if (Has(control.style, Style::kTabStop)) {
      if (widget->focusPolicy() == Qt::NoFocus) widget->setFocusPolicy(Qt::StrongFocus);
    } else if (control.kind != ControlKind::kPushButton) {
      widget->setFocusPolicy(Qt::ClickFocus);
    }
  }
  widget->setEnabled(!Has(control.style, Style::kDisabled));
  widget->setVisible(Has(control.style, Style::kVisible));
  if (control.id != kStaticId) controls_[control.id] = widget;
  return widget;
}

void QtDialogPeer::NameControls() {
  const auto& controls = dialog_.controls;
  std::vector<QWidget*> widgets;
  for (QObject* child : client_->children()) {
    if (auto* w = qobject_cast<QWidget*>(child)) widgets.push_back(w);
  }
  for (std::size_t i = 0; i < controls.size() && i < widgets.size(); ++i) {
    const ControlTemplate& control = controls[i];
    QWidget* widget = widgets[i];
    const QString name = QStringLiteral("item%1").arg(control.id);
    widget->setObjectName(name);
    // Qt 6.4 passes no object name to the accessibility bus; the description carries the id.
    widget->setAccessibleDescription(name);
    QString accessible = WithoutMnemonic(FromUtf8(control.text));
    if (accessible.isEmpty() && control.kind != ControlKind::kStatic) {
      // The nearest label above or to the left, within a line's distance, names the control.
      int best = 11;
      std::size_t found = controls.size();
      for (std::size_t k = 0; k < controls.size(); ++k) {
        const ControlTemplate& label = controls[k];
        if (label.kind != ControlKind::kStatic || label.text.empty()) continue;
        const bool above = label.y + label.cy <= control.y && label.x < control.x + control.cx &&
                           label.x + label.cx > control.x;
        const bool left = label.x + label.cx <= control.x && label.y < control.y + control.cy &&
                          label.y + label.cy > control.y;
        const int gap = above  ? control.y - (label.y + label.cy)
                        : left ? control.x - (label.x + label.cx)
                               : 1000;
        if (gap < best) {
          best = gap;
          found = k;
        }
      }
      if (found < controls.size()) {
        auto* label = qobject_cast<QLabel*>(widgets[found]);
        accessible = FromUtf8(controls[found].text);
        if (label) {
          // A buddy makes a label read mnemonics: doubled ampersands keep them literal.
          QString literal = accessible;
          literal.replace(QStringLiteral("&"), QStringLiteral("&&"));
          label->setText(literal);
          label->setBuddy(widget);
        }
      }
    }
    widget->setAccessibleName(accessible);
  }
}

int QtDialogPeer::RunModal() {
  if (ended_) return result_;
  running_ = true;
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
  if (running_) window_->done(result);
}

void QtDialogPeer::SetText(int id, std::string_view text) {
  QWidget* widget = Control(id);
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
    edit->setPlainText(FromUtf8(text));
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    combo->setEditText(FromUtf8(text));
    combo->lineEdit()->setCursorPosition(0);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(FromUtf8(text));
    ++revisions_[id];
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(FromUtf8(text));
    ++revisions_[id];
  }
}

void QtDialogPeer::AppendText(int id, std::string_view text) {
  if (auto* edit = qobject_cast<QPlainTextEdit*>(Control(id))) {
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
  return widget && focus && (focus == widget || widget->isAncestorOf(focus));
}

void QtDialogPeer::AppendSystemMenu(int id, std::string_view text) {
  system_items_.emplace_back(id, FromUtf8(text));
}

void QtDialogPeer::DefaultSysCommand(int id) {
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

bool QtDialogPeer::IsMinimized() const { return window_->isMinimized(); }

void QtDialogPeer::BlockInput(bool blocked) {
  blocked_ = blocked;
  if (blocked) {
    window_->setCursor(Qt::BusyCursor);
  } else {
    window_->unsetCursor();
    ShowBusy(-1);
  }
}

void QtDialogPeer::ShowBusy(int count) {
  if (count < 0) {
    busy_->hide();
    return;
  }
  busy_->setText(QStringLiteral(" 処理中: %1 ").arg(count));
  busy_->adjustSize();
  busy_->move(client_->width() - busy_->width() - 4, client_->height() - busy_->height() - 4);
  busy_->raise();
  busy_->show();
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
  row = std::clamp(row, 0, list->topLevelItemCount());
  auto* item = new QTreeWidgetItem();
  item->setText(0, FromUtf8(text));
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  list->insertTopLevelItem(row, item);
  return row;
}

void QtDialogPeer::SetItemText(int id, int row, int column, std::string_view text) {
  auto* list = qobject_cast<QTreeWidget*>(Control(id));
  if (!list || row < 0 || row >= list->topLevelItemCount()) return;
  list->topLevelItem(row)->setText(column, FromUtf8(text));
}

int QtDialogPeer::ItemCount(int id) const {
  auto* list = qobject_cast<QTreeWidget*>(Control(id));
  return list ? list->topLevelItemCount() : 0;
}

std::string QtDialogPeer::ItemText(int id, int row, int column) const {
  auto* list = qobject_cast<QTreeWidget*>(Control(id));
  if (!list || row < 0 || row >= list->topLevelItemCount()) return {};
  return ToUtf8(list->topLevelItem(row)->text(column));
}

QWidget* QtDialogPeer::Control(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

void QtDialogPeer::RequestClose() {
  if (blocked_) return;
  events_.Command(2);
}

int QtDialogPeer::ControlIdOf(const QWidget* widget) const {
  for (const QWidget* w = widget; w && w != window_; w = w->parentWidget()) {
    const QVariant id = w->property(kIdProperty);
    if (id.isValid()) return id.toInt();
  }
  return 0;
}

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
  add(kScRestore, QStringLiteral("元のサイズに戻す(&R)"));
  if (Has(dialog_.style, WindowStyle::kMinimizeBox)) add(kScMinimize, QStringLiteral("最小化(&N)"));
  system_menu_->addSeparator();
  add(kScClose, QStringLiteral("閉じる(&C)\tAlt+F4"));
  for (const auto& [id, text] : system_items_) add(id, text);
  system_menu_->popup(window_->mapToGlobal(QPoint(0, 0)));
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
    case QEvent::Wheel:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
      return blocked_;
    case QEvent::KeyPress:
      if (blocked_) return true;
      return HandleKey(target, static_cast<QKeyEvent*>(event));
    default:
      return false;
  }
}

}  // namespace zandrel::shell::qt
