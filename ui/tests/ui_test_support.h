#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/temp_dir.h"
#include "ui/shell/qt/qt_backend.h"
#include "ui/shell/qt/qt_dialog.h"
#include "ui/tests/modal_answerer.h"
#include "ui/zandrel_app.h"
#include "ui/zandrel_dlg.h"

namespace zandrel::ui::uitest {

// The one backend of the test program, over the offscreen platform.
shell::qt::QtBackend& Backend();

inline shell::qt::QtDialogPeer* PeerOf(const shell::CDialog& dialog) {
  return dynamic_cast<shell::qt::QtDialogPeer*>(dialog.peer());
}

// Control `id` of the dialog window `window` (its object name is item + id).
template <typename W = QWidget>
W* Item(QWidget* window, int id) {
  return window->findChild<W*>(QStringLiteral("item%1").arg(id));
}

inline QString FromBytes(const std::string& bytes) { return QString::fromUtf8(bytes); }

// Drags `urls` onto `target` and drops them there, as a file manager does; true when the
// window took the drop.
inline bool Drop(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

inline QList<QUrl> LocalUrls(std::initializer_list<std::string> paths) {
  QList<QUrl> urls;
  for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(FromBytes(path)));
  return urls;
}

// Runs the event loop until `window` is the active window; false after 10 s.
inline bool WaitUntilActive(QWidget* window) {
  if (window->isActiveWindow()) return true;
  QEventLoop loop;
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &loop, [&] {
    if (window->isActiveWindow()) loop.quit();
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  return window->isActiveWindow();
}

// Runs the event loop until the window's next drop has ended; false after 120 s.
inline bool WaitForDrop(CZandrelDlg& dialog) {
  QEventLoop loop;
  bool ended = false;
  dialog.drop_ended = [&](const DropOutcome&) {
    ended = true;
    loop.quit();
  };
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);
  if (dialog.drop_running() || !ended) loop.exec();
  dialog.drop_ended = nullptr;
  return ended;
}

// Runs the program's main window under `app`: `body` gets the open window and must close it;
// a window left open is closed with Cancel so that a failing test never hangs.
inline void RunApp(CZandrelApp& app, ModalAnswerer& answerer,
                   const std::function<void(CZandrelDlg&, shell::qt::QtDialogPeer&)>& body) {
  auto running = std::make_shared<bool>(true);
  answerer.Then([&app, &body, running](QWidget*) {
    auto* dialog = dynamic_cast<CZandrelDlg*>(app.m_pMainWnd);
    ASSERT_NE(dialog, nullptr);
    // Keys reach mnemonics and the focus once the window is the active one.
    EXPECT_TRUE(WaitUntilActive(PeerOf(*dialog)->window()));
    body(*dialog, *PeerOf(*dialog));
    QMetaObject::invokeMethod(
        qApp,
        [&app, running] {
          if (*running && app.m_pMainWnd && app.m_pMainWnd->peer()) {
            ADD_FAILURE() << "the main window was left open";
            app.m_pMainWnd->EndDialog(2);
          }
        },
        Qt::QueuedConnection);
  });
  app.Run(Backend());
  *running = false;
}

}  // namespace zandrel::ui::uitest
