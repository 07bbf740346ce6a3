/*
 * Turns a dialog template into Qt widgets and names them for automation and assistive technology.
 * Build makes the window's menu bar first, then one child of the client per control through
 * BuildControl, then calls NameControls, and adds the hidden busy label and stop button last.
 * Clicks go to events_ as commands unless blocked_ is set at that moment, and text changes only
 * raise a count in revisions_. The id stored on each control's widget is what the input handling
 * later uses to find the control again.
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
#include <limits>
#include <optional>

#include "ui/shell/qt/qt_dialog.h"
#include "ui/shell/qt/qt_font.h"
#include "ui/shell/qt/qt_text.h"
#include "ui/shell/qt/uri_list.h"

namespace zandrel::shell::qt {
namespace {

// Lets the user open an editor on a label and type, but drops the result: setModelData writes
// nothing, so the cell keeps its text unless other code changes it.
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

}  // namespace

// The character after an ampersand is copied without being tested, which turns "&&" into one "&"
// instead of dropping both: for "A&&B" the loop copies A, skips the first ampersand, then copies
// the second and B. An ampersand at the very end marks nothing and stays.
QString WithoutMnemonic(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

QString AccessibleNameOf(const ControlTemplate& control, const QString& text) {
  // A name in the template wins over the text for every kind of control. An empty result makes
  // NameControls look for a label nearby.
  if (!control.name.empty()) return FromUtf8(control.name);
  // A label shows its text as it is, ampersands included ("D&D"); a button's mark is no letter.
  if (control.kind == ControlKind::kPushButton) return WithoutMnemonic(text);
  if (control.kind == ControlKind::kStatic) return text;
  return {};
}

namespace {

// Whether `widget` is the editor of an item view (a label being edited).
}  // namespace

void QtDialogPeer::Build() {
  window_->setFont(font_);
  window_->setWindowTitle(FromUtf8(dialog_.caption));
  window_->setObjectName(QStringLiteral("dialog%1").arg(dialog_.id));
  window_->setAcceptDrops(true);
  const PixelRect size = ToPixels(units_, 0, 0, dialog_.cx, dialog_.cy);
  int top = 0;
  // Menu id 0 means no menu. Then, or when the resources return none for the id, menu_bar_ stays
  // null and top stays 0, so code that uses menu_bar_ has to test it first.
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
  // The menu bar's height moves the client down once, so control positions need not allow for it.
  // With a bar 22 pixels high and a template 200 pixels high, the client starts at 22 and the
  // window is 222 high.
  client_ = new QWidget(window_);
  client_->setObjectName(QStringLiteral("client"));
  client_->setGeometry(0, top, size.width, size.height);
  client_->setAcceptDrops(true);
  QWidget* previous = nullptr;
  for (const ControlTemplate& control : dialog_.controls) {
    QWidget* widget = BuildControl(control, client_);
    // Chains the tab stops in template order. Widgets that take no focus, such as labels, are left
    // out even if marked as tab stops, so previous is a widget Tab can reach.
    if (Has(control.style, Style::kTabStop) && widget->focusPolicy() != Qt::NoFocus) {
      if (previous) QWidget::setTabOrder(previous, widget);
      previous = widget;
    }
  }
  NameControls();
  // Created after the controls, the busy label and the stop button lie above them in the stacking
  // order and behind them in the child list that NameControls matches by position.
  busy_ = new QLabel(client_);
  busy_->setObjectName(QStringLiteral("busy"));
  busy_->setAutoFillBackground(true);
  busy_->setFrameShape(QFrame::Box);
  busy_->hide();
  stop_ = new QPushButton(FromUtf8(resources_.texts.stop), client_);
  stop_->setObjectName(QStringLiteral("stop"));
  stop_->setAccessibleName(FromUtf8(resources_.texts.stop));
  stop_->setAccessibleDescription(FromUtf8(resources_.texts.stop_description));
  stop_->setFocusPolicy(Qt::NoFocus);
  stop_->hide();
  QObject::connect(stop_, &QPushButton::clicked, window_, [this] {
    if (blocked_) events_.Interrupt();
  });
  // No resizing, no maximising: the window keeps the template's size.
  window_->setFixedSize(size.width, size.height + top);
}

namespace {

// Each builder makes the widget of one kind of control in `client`; `on_click` or `on_change`
// runs, in the lifetime of `context`, as the user clicks it or changes its text.
template <typename Slot>
QWidget* NewButton(const ControlTemplate& control, const QString& text, QWidget* client,
                   QObject* context, Slot on_click) {
  auto* button = new QPushButton(text, client);
  QObject::connect(button, &QPushButton::clicked, context, on_click);
  // Qt makes push buttons inside a dialog auto-default by itself, so the flag is also cleared here
  // for buttons without the default style.
  button->setAutoDefault(Has(control.style, Style::kDefPushButton));
  if (Has(control.style, Style::kFlat)) {
    // A flat button keeps a one-pixel frame, lit while the mouse is over it.
    button->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid palette(shadow); background: palette(button);"
        " padding: 0px; }"
        "QPushButton:hover { border-color: palette(highlight); background: palette(light); }"
        "QPushButton:pressed { background: palette(mid); }"
        "QPushButton:focus { border-color: palette(highlight); }"));
  }
  button->setFocusPolicy(Has(control.style, Style::kTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
  return button;
}

QWidget* NewLabel(const QString& text, QWidget* client) {
  auto* label = new QLabel(client);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setFocusPolicy(Qt::NoFocus);
  return label;
}

// A static icon takes the icon's size, whatever the template says.
QWidget* NewIcon(const IconResource* icon, const PixelRect& box, QWidget* client) {
  // Without an icon, or without a 32-pixel image in it, the label stays empty but keeps its place.
  // If several images have that size, the last one is shown.
  auto* label = new QLabel(client);
  label->setFocusPolicy(Qt::NoFocus);
  if (icon) {
    for (const IconImage& image : icon->images) {
      if (image.size == 32) label->setPixmap(QPixmap(image.xpm.data()));
    }
  }
  label->setGeometry(box.x, box.y, 32, 32);
  return label;
}

template <typename Slot>
QWidget* NewEdit(const QString& text, QWidget* client, QObject* context, Slot on_change) {
  auto* edit = new QPlainTextEdit(client);
  QObject::connect(edit, &QPlainTextEdit::textChanged, context, on_change);
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit->setTabChangesFocus(true);
  edit->setPlainText(text);
  // Drops over the text arrive at the viewport, not at the edit itself, so the viewport has to
  // accept them too.
  edit->viewport()->setAcceptDrops(true);
  return edit;
}

template <typename Slot>
QWidget* NewComboBox(const QString& text, QWidget* client, QObject* context, Slot on_change) {
  // The order matters: lineEdit() exists only once the box is editable, the length limit must go
  // up before the text is set or a very long text would be cut, and the signal is connected last
  // so that the initial text does not count as a change.
  auto* combo = new QComboBox(client);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  // A name from the settings file is shown whole, however long.
  combo->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
  combo->setEditText(text);
  QObject::connect(combo->lineEdit(), &QLineEdit::textChanged, context, on_change);
  return combo;
}

QWidget* NewListView(const ControlTemplate& control, QWidget* client) {
  auto* list = new QTreeWidget(client);
  list->setRootIsDecorated(false);
  list->setColumnCount(0);
  list->setSortingEnabled(false);
  // A long path keeps its end, the name that tells it apart, in view.
  list->setTextElideMode(Qt::ElideMiddle);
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
  return list;
}

// Puts `widget` where the template says, with the template's focus, state and visibility.
void Place(QWidget* widget, const ControlTemplate& control, const PixelRect& box, int line) {
  if (control.kind != ControlKind::kIcon) {
    // A combo box's template height includes its list; the field itself is one line high.
    widget->setGeometry(box.x, box.y, box.width,
                        control.kind == ControlKind::kComboBox ? line : box.height);
  }
  // Labels and icons stay without focus. A control that is no tab stop can still be clicked into,
  // while Tab passes over it; for push buttons NewButton has already made that choice.
  if (control.kind != ControlKind::kStatic && control.kind != ControlKind::kIcon) {
    if (Has(control.style, Style::kTabStop)) {
      if (widget->focusPolicy() == Qt::NoFocus) widget->setFocusPolicy(Qt::StrongFocus);
    } else if (control.kind != ControlKind::kPushButton) {
      widget->setFocusPolicy(Qt::ClickFocus);
    }
  }
  widget->setEnabled(!Has(control.style, Style::kDisabled));
  widget->setVisible(Has(control.style, Style::kVisible));
}

}  // namespace

QWidget* QtDialogPeer::BuildControl(const ControlTemplate& control, QWidget* client) {
  const PixelRect box = ToPixels(units_, control.x, control.y, control.cx, control.cy);
  const QString text = FromUtf8(control.text);
  const int id = control.id;
  const auto command = [this, id] {
    if (!blocked_) events_.Command(id);
  };
  // A count starts at 0, since the map creates missing entries as zero. Text set by code raises it
  // as well as typing, because Qt's textChanged reports both.
  const auto revised = [this, id] { ++revisions_[id]; };
  QWidget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::kPushButton:
      widget = NewButton(control, text, client, window_, command);
      break;
    case ControlKind::kStatic:
      widget = NewLabel(text, client);
      break;
    case ControlKind::kIcon:
      widget = NewIcon(resources_.Icon(control.icon), box, client);
      break;
    case ControlKind::kEdit:
      widget = NewEdit(text, client, window_, revised);
      break;
    case ControlKind::kComboBox:
      widget = NewComboBox(text, client, window_, revised);
      break;
    case ControlKind::kListView:
      widget = NewListView(control, client);
      break;
  }
  widget->setProperty(kIdProperty, id);
  Place(widget, control, box, units_.y + 8);
  // The map holds one widget per id, so those with kStaticId are left out. If another id occurred
  // twice, the later widget would replace the earlier one.
  if (id != kStaticId) controls_[id] = widget;
  return widget;
}

// Pairs the client's child widgets with the template's controls by index, so BuildControl must add
// exactly one direct child per control. Raising or lowering a control before this runs would
// reorder the list and shift the names.
void QtDialogPeer::NameControls() {
  const auto& controls = dialog_.controls;
  std::vector<QWidget*> widgets;
  for (QObject* child : client_->children()) {
    if (auto* w = qobject_cast<QWidget*>(child)) widgets.push_back(w);
  }
  for (std::size_t i = 0; i < controls.size() && i < widgets.size(); ++i) {
    const ControlTemplate& control = controls[i];
    QWidget* widget = widgets[i];
    // Automation finds the control by its id; assistive technology does not read it.
    const QString id_name = QStringLiteral("item%1").arg(control.id);
    widget->setObjectName(id_name);
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
    widget->setAccessibleIdentifier(id_name);
#endif
    widget->setAccessibleDescription(FromUtf8(control.description));
    QString accessible = AccessibleNameOf(control, FromUtf8(control.text));
    if (accessible.isEmpty() && control.kind != ControlKind::kStatic) {
      // The nearest label above or to the left, within a line's distance, names the control.
      int best = 11;
      // The value controls.size() stands for no match. Since best starts at 11, a gap of 10
      // template units still counts and one of 11 does not.
      std::size_t found = controls.size();
      for (std::size_t k = 0; k < controls.size(); ++k) {
        const ControlTemplate& label = controls[k];
        if (label.kind != ControlKind::kStatic || label.text.empty()) continue;
        // The label ends at or over the control's top edge and overlaps it sideways. A label at y
        // 7 with height 8 above a control at y 17 has a gap of 17 - 15 = 2.
        const bool above = label.y + label.cy <= control.y && label.x < control.x + control.cx &&
                           label.x + label.cx > control.x;
        const bool left = label.x + label.cx <= control.x && label.y < control.y + control.cy &&
                          label.y + label.cy > control.y;
        const int gap = above  ? control.y - (label.y + label.cy)
                        : left ? control.x - (label.x + label.cx)
                               : 1000;
        // The comparison is strict, so of two labels equally near, the first in template order is
        // kept.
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
          // The text is taken from the template each time, so a label that names two controls is
          // not doubled twice: "D&D" is set as "D&&D" both times. Such a label keeps only the last
          // control as its buddy.
          literal.replace(QStringLiteral("&"), QStringLiteral("&&"));
          label->setText(literal);
          label->setBuddy(widget);
        }
      }
    }
    widget->setAccessibleName(accessible);
  }
}

}  // namespace zandrel::shell::qt
