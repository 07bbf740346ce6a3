// zandrel-bench-window SETTINGS FROM TO PATH...: opens the main window offscreen, drops PATH... on
// it as a file manager does, answers every question with "変換" and every notice with OK, closes
// the window when the drop has ended and prints the drop's wall time in seconds, from the drop to
// the window taking input again.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ui/shell/qt/qt_backend.h"
#include "ui/shell/qt/qt_dialog.h"
#include "ui/zandrel_app.h"
#include "ui/zandrel_dlg.h"

namespace {

using Clock = std::chrono::steady_clock;

// Answers the windows a drop opens, and starts the drop once the main window shows.
class Driver final : public QObject {
 public:
  Driver(zandrel::ui::CZandrelApp& app, QList<QUrl> urls) : app_(app), urls_(std::move(urls)) {}

  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Show || !object->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(object);
    if (!window->isWindow()) return false;
    const QString name = window->objectName();
    if (name == QStringLiteral("dialog102")) {
      QMetaObject::invokeMethod(
          this, [this] { StartDrop(); }, Qt::QueuedConnection);
    } else if (name == QStringLiteral("dialog131")) {
      QMetaObject::invokeMethod(
          window, [window] { window->findChild<QPushButton*>(QStringLiteral("item6"))->click(); },
          Qt::QueuedConnection);
    } else if (auto* box = qobject_cast<QMessageBox*>(window)) {
      QMetaObject::invokeMethod(
          box, [box] { box->accept(); }, Qt::QueuedConnection);
    }
    return false;
  }

  double seconds() const { return seconds_; }
  bool dropped() const { return dropped_; }

 private:
  void StartDrop() {
    auto* dialog = dynamic_cast<zandrel::ui::CZandrelDlg*>(app_.m_pMainWnd);
    auto* peer = dynamic_cast<zandrel::shell::qt::QtDialogPeer*>(dialog->peer());
    QWidget* target = peer->window();
    const Clock::time_point start = Clock::now();
    dialog->drop_ended = [this, dialog, start](const zandrel::DropOutcome&) {
      seconds_ = std::chrono::duration<double>(Clock::now() - start).count();
      dialog->EndDialog(2);
    };
    QMimeData data;
    data.setUrls(urls_);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    dropped_ = drop.isAccepted();
    if (!dropped_) dialog->EndDialog(2);
  }

  zandrel::ui::CZandrelApp& app_;
  QList<QUrl> urls_;
  double seconds_ = 0;
  bool dropped_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: zandrel-bench-window SETTINGS FROM TO PATH...\n", stderr);
    return 2;
  }
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string settings = argv[1];
  QList<QUrl> urls;
  for (int i = 4; i < argc; ++i) urls.push_back(QUrl::fromLocalFile(QFile::decodeName(argv[i])));
  std::string from = argv[2], to = argv[3];
  int qt_argc = 1;
  zandrel::shell::qt::QtBackend backend(qt_argc, argv);
  zandrel::ui::CZandrelApp app(settings);
  app.settings.from = from;
  app.settings.to = to;
  Driver driver(app, urls);
  qApp->installEventFilter(&driver);
  app.Run(backend);
  if (!driver.dropped()) {
    std::fputs("zandrel-bench-window: the window refused the drop\n", stderr);
    return 1;
  }
  std::printf("%.6f\n", driver.seconds());
  return 0;
}
