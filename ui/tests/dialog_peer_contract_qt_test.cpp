// The dialog-peer contract against the Qt backend, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <cstdlib>

#include "ui/shell/qt/qt_backend.h"
#include "ui/shell/qt/qt_dialog.h"
#include "ui/shell/qt/qt_text.h"
#include "ui/tests/dialog_peer_contract.h"

namespace zandrel::shell::contract {
namespace {

using qt::QtDialogPeer;

// Stays null until main has built the backend, then points at that local of main, so it may be
// dereferenced only while the tests run.
qt::QtBackend* g_backend = nullptr;

// The casts are to references, so a peer of another backend throws std::bad_cast instead of
// yielding a null pointer that each caller would have to check.
QtDialogPeer& QtPeer(DialogPeer& peer) { return dynamic_cast<QtDialogPeer&>(peer); }
const QtDialogPeer& QtPeer(const DialogPeer& peer) {
  return dynamic_cast<const QtDialogPeer&>(peer);
}

// Where keys and drops for control `id` land in its widget.
QWidget* InputTarget(const QtDialogPeer& peer, int id) {
  // Id 0 stands for the dialog window itself. A null widget passes through the casts below and is
  // returned as null, since qobject_cast accepts it.
  QWidget* widget = id == 0 ? peer.window() : peer.Control(id);
  // In Qt a scrolling widget takes its drag and drop events on the viewport, not on the outer
  // frame.
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) return edit->viewport();
  // lineEdit() is null unless the combo box is editable.
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->lineEdit();
  if (auto* list = qobject_cast<QTreeWidget*>(widget)) return list->viewport();
  return widget;
}

// Sends one key through the application, as the window system delivers it.
void SendKey(QWidget* target, Qt::Key key, const QString& text = {}) {
  // sendEvent returns once the event is handled and takes no ownership, so the events can live on
  // the stack and the release follows a press that has had its full effect.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

// Plays the user for the shared contract tests: requests become Qt events sent straight to the
// widgets, and answers are read back from those widgets. It keeps no state, so the single g_probe
// serves all the tests.
class QtProbe final : public PeerProbe {
 public:
  void Press(DialogPeer& peer, Key key) override {
    QWidget* window = QtPeer(peer).window();
    // The window's own focusWidget() is used because it names the child chosen by setFocus even
    // while the window is not the active one.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    // A key other than kReturn is sent as Escape, so a new Key value needs its own case here.
    SendKey(target, key == Key::kReturn ? Qt::Key_Return : Qt::Key_Escape,
            key == Key::kReturn ? QStringLiteral("\r") : QStringLiteral("\x1b"));
  }
  // close() sends a close event that the window can handle or refuse; hide() would skip that path.
  void CloseBox(DialogPeer& peer) override { QtPeer(peer).window()->close(); }
  void Click(DialogPeer& peer, int id) override {
    QTest::mouseClick(QtPeer(peer).Control(id), Qt::LeftButton);
  }
  void Focus(DialogPeer& peer, int id) override {
    QtPeer(peer).Control(id)->setFocus(Qt::OtherFocusReason);
  }
  // Walks the template in its order and returns 0 when no listed control has the focus, the same 0
  // that InputTarget reads as the window.
  int FocusedControl(const DialogPeer& peer) const override {
    const QtDialogPeer& qt_peer = QtPeer(peer);
    for (const ControlTemplate& control : qt_peer.dialog_template().controls) {
      if (qt_peer.HasFocus(control.id)) return control.id;
    }
    return 0;
  }
  // For a plain text edit or a combo box everything is selected first, so the first key replaces
  // the old contents. An empty text sends no key and leaves them selected but in place.
  void Type(DialogPeer& peer, int id, std::string_view text) override {
    QWidget* widget = QtPeer(peer).Control(id);
    widget->setFocus(Qt::OtherFocusReason);
    QWidget* target = widget;
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) edit->selectAll();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      combo->lineEdit()->selectAll();
      target = combo->lineEdit();
    }
    // What replaces the selection comes key by key; a line break is the Return key.
    for (const QChar c : qt::FromUtf8(text)) {
      if (c == QLatin1Char('\n')) {
        SendKey(target, Qt::Key_Return, QStringLiteral("\r"));
      } else {
        // The inserted text comes from the event's string, so the key code does not matter. One
        // UTF-16 unit is sent at a time: a character beyond U+FFFF takes two events.
        SendKey(target, Qt::Key_unknown, QString(c));
      }
    }
  }
  void DropFiles(DialogPeer& peer, int id, const std::vector<std::string>& paths) override {
    QWidget* target = InputTarget(QtPeer(peer), id);
    QList<QUrl> urls;
    for (const std::string& path : paths) {
      // Paths are bytes in the file system's encoding; decodeName turns them into a QString, and
      // fromLocalFile does the URL quoting that a space needs.
      urls.push_back(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
    }
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    // Enter, move and drop go out in the order of a real drag, whether or not the earlier ones
    // were accepted. All three point at the same `data`, which must outlive them.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
  }
  PixelRect ControlRect(const DialogPeer& peer, int id) const override {
    // geometry() is relative to the parent widget, not to the screen.
    const QRect box = QtPeer(peer).Control(id)->geometry();
    return {box.x(), box.y(), box.width(), box.height()};
  }
  BaseUnits Units(const DialogPeer& peer) const override { return QtPeer(peer).base_units(); }
  std::string BusyText(const DialogPeer& peer) const override {
    const QWidget* window = QtPeer(peer).window();
    const auto* busy = window->findChild<QLabel*>(QStringLiteral("busy"));
    const auto* stop = window->findChild<QPushButton*>(QStringLiteral("stop"));
    // isVisible() is also false while the window itself is hidden. Empty therefore means that the
    // busy display is not fully showing, or that its label has no text.
    if (busy == nullptr || stop == nullptr || !busy->isVisible() || !stop->isVisible()) return {};
    return busy->text().toStdString();
  }
  void ClickStop(DialogPeer& peer) override {
    auto* stop = QtPeer(peer).window()->findChild<QPushButton*>(QStringLiteral("stop"));
    if (stop != nullptr) QTest::mouseClick(stop, Qt::LeftButton);
  }
};

QtProbe g_probe;

// The parameters are built while googletest registers the tests, before main has a backend. The
// lambdas put off reading g_backend until a test asks for it. The paths cover a space and
// non-ASCII names.
INSTANTIATE_TEST_SUITE_P(Qt, DialogPeerContract,
                         ::testing::Values(PeerBackendUnderTest{
                             "Qt",
                             []() -> Backend& { return *g_backend; },
                             []() -> PeerProbe& { return g_probe; },
                             {"/tmp/a.cpp", "/tmp/with space/b.h", "/tmp/ころころ/かえる.txt"}}),
                         PeerContractName);

}  // namespace
}  // namespace zandrel::shell::contract

int main(int argc, char** argv) {
  // The windows run headless: nothing here needs a display.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  // Built after googletest has taken its own flags out of argc and argv, and after the platform
  // variable is set, which Qt reads when its application object is created.
  zandrel::shell::qt::QtBackend backend(argc, argv);
  zandrel::shell::contract::g_backend = &backend;
  return RUN_ALL_TESTS();
}
