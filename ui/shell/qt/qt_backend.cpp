#include "ui/shell/qt/qt_backend.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTextBrowser>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/process_info.h"
#include "platform/termination_pipe.h"
#include "ui/shell/notice_on_stderr.h"
#include "ui/shell/qt/qt_dialog.h"
#include "ui/shell/qt/qt_font.h"
#include "ui/shell/qt/qt_text.h"

namespace zandrel::shell::qt {
namespace {

QWidget* WidgetOf(DialogPeer* peer) {
  auto* qt_peer = dynamic_cast<QtDialogPeer*>(peer);
  return qt_peer ? qt_peer->window() : nullptr;
}

// Gives every event of a widget in a dialog window to that window's peer first.
class WindowFilter final : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    // An application-wide filter also sees objects that are not widgets, for which the static_cast
    // below would be invalid.
    if (!object->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(object);
    auto* window = dynamic_cast<QtDialogWindow*>(widget->window());
    return window != nullptr && window->peer().Filter(widget, event);
  }
};

}  // namespace

QtBackend::QtBackend(int& argc, char** argv) {
  // QApplication keeps using argc and argv by reference, so the caller's must outlive it.
  if (QApplication::instance() == nullptr) owned_app_ = std::make_unique<QApplication>(argc, argv);
  filter_ = std::make_unique<WindowFilter>();
  qApp->installEventFilter(filter_.get());
}

void QtBackend::UseResources(const Resources& resources) {
  texts_ = resources.texts;
  // Menus, message boxes and the help window show Japanese in the dialog font too.
  QApplication::setFont(DialogFont(texts_.ui_font, 9, texts_.fallback_font));
}

QtBackend::~QtBackend() {
  // Widgets and notifiers must go while the application exists; owned_app_ is the first member and
  // so is destroyed last. help_ is already null if its owner window deleted it.
  termination_.reset();
  delete help_.data();
  if (qApp) qApp->removeEventFilter(filter_.get());
}

std::unique_ptr<DialogPeer> QtBackend::CreateDialog(const DialogTemplate& dialog,
                                                    const Resources& resources,
                                                    DialogEvents& events, DialogPeer* owner) {
  return std::make_unique<QtDialogPeer>(dialog, resources, events, WidgetOf(owner));
}

int QtBackend::MessageBox(DialogPeer* owner, std::string_view caption, std::string_view text,
                          MessageBoxButtons buttons) {
  if (ending_) {  // no one is left to answer: the Escape answer, the text on stderr
    WriteNoticeToStderr(caption, text);
    return buttons == MessageBoxButtons::kOk ? 1 : kIdNo;
  }
  QMessageBox box(QMessageBox::NoIcon, FromUtf8(caption), FromUtf8(text), QMessageBox::NoButton,
                  WidgetOf(owner));
  box.setTextFormat(Qt::PlainText);
  if (buttons == MessageBoxButtons::kOk) {
    box.setObjectName(QStringLiteral("notice"));
    box.setStandardButtons(QMessageBox::Ok);
    boxes_.push_back(&box);
    box.exec();
    boxes_.pop_back();
    return 1;
  }
  box.setObjectName(QStringLiteral("question"));
  boxes_.push_back(&box);
  QPushButton* yes = box.addButton(FromUtf8(texts_.yes), QMessageBox::YesRole);
  yes->setObjectName(QStringLiteral("item%1").arg(kIdYes));
  QPushButton* no = box.addButton(FromUtf8(texts_.no), QMessageBox::NoRole);
  no->setObjectName(QStringLiteral("item%1").arg(kIdNo));
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  box.exec();
  boxes_.pop_back();
  return box.clickedButton() == yes ? kIdYes : kIdNo;
}

void QtBackend::EndMessageBoxes() {
  for (auto it = boxes_.rbegin(); it != boxes_.rend(); ++it) {
    if (*it) (*it)->reject();
  }
}

bool QtBackend::ShowHelp(DialogPeer* owner, const std::string& path) {
  const QString file = QFile::decodeName(QByteArray::fromStdString(path));
  const QFileInfo info(file);
  if (!info.isFile() || !info.isReadable()) return false;
  QFile probe(file);
  if (!probe.open(QIODevice::ReadOnly)) return false;
  probe.close();
  // The window is kept for later calls. It belongs to the first caller's owner, and once that is
  // deleted the QPointer is null and a new window is built.
  if (!help_) {
    help_ = new QDialog(WidgetOf(owner), Qt::Window);
    help_->setObjectName(QStringLiteral("help"));
    help_->setWindowTitle(FromUtf8(texts_.help_caption));
    auto* layout = new QVBoxLayout(help_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new QTextBrowser(help_);
    browser->setObjectName(QStringLiteral("helpBrowser"));
    browser->setOpenExternalLinks(false);
    layout->addWidget(browser);
    help_->resize(560, 480);
  }
  auto* browser = help_->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
  browser->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
  help_->show();
  help_->activateWindow();
  return true;
}

std::string QtBackend::ExecutablePath() const {
  std::string path = zandrel::ExecutablePath();
  if (!path.empty()) return path;
  return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

bool QtBackend::HasJapaneseFont() const {
  const QStringList families =
      japanese_families ? japanese_families() : QFontDatabase::families(QFontDatabase::Japanese);
  return !families.isEmpty();
}

bool QtBackend::OnUiThread() const { return QThread::currentThread() == qApp->thread(); }

void QtBackend::Post(std::function<void()> call) {
  QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
}

void QtBackend::Call(std::function<void()> call) {
  // A blocking queued call to one's own thread would deadlock, so it runs directly here.
  if (OnUiThread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(qApp, std::move(call), Qt::BlockingQueuedConnection);
}

void QtBackend::RunInBackground(std::function<void()> work, std::function<void()> done) {
  QThread* thread = QThread::create(std::move(work));
  // With qApp as context the lambda runs on the UI thread. finished is emitted just before the
  // thread really ends, so wait() has to come before the object is deleted and done runs.
  QObject::connect(thread, &QThread::finished, qApp, [thread, done = std::move(done)] {
    thread->wait();
    thread->deleteLater();
    done();
  });
  thread->start();
}

void QtBackend::WatchTermination(std::function<void()> request) {
  termination_request_ = std::move(request);
  ending_ = false;
  if (!termination_request_ || termination_) return;
  const int pipe = TerminationPipe();
  if (pipe < 0) return;
  termination_ = std::make_unique<QSocketNotifier>(pipe, QSocketNotifier::Read);
  QObject::connect(termination_.get(), &QSocketNotifier::activated, qApp, [this, pipe] {
    DrainTerminationPipe(pipe);
    if (!termination_request_) return;
    ending_ = true;
    // Open message boxes give their Escape answer first, so every modal loop can end.
    EndMessageBoxes();
    termination_request_();
  });
}

}  // namespace zandrel::shell::qt

namespace zandrel::shell {

std::unique_ptr<Backend> CreateDefaultBackend(int& argc, char** argv) {
  return std::make_unique<qt::QtBackend>(argc, argv);
}

}  // namespace zandrel::shell
