#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "ui/shell/backend.h"

class QApplication;
class QDialog;
class QMessageBox;
class QSocketNotifier;

namespace zandrel::shell::qt {

// The shell's windows as Qt Widgets. Creates the QApplication unless one exists.
class QtBackend final : public Backend {
 public:
  QtBackend(int& argc, char** argv);
  ~QtBackend() override;

  // Takes the texts of message boxes and the help window, and the font of every window.
  void UseResources(const Resources& resources) override;
  std::unique_ptr<DialogPeer> CreateDialog(const DialogTemplate& dialog, const Resources& resources,
                                           DialogEvents& events, DialogPeer* owner) override;
  int MessageBox(DialogPeer* owner, std::string_view caption, std::string_view text,
                 MessageBoxButtons buttons) override;
  void EndMessageBoxes() override;
  bool ShowHelp(DialogPeer* owner, const std::string& path) override;
  std::string ExecutablePath() const override;
  bool HasJapaneseFont() const override;
  // Qt reads the locale's codeset as UTF-8 on every Unix system, so the shell's bytes are UTF-8.
  const TextConverter& Converter() const override { return Utf8Converter(); }
  // The font families that write Japanese; by default the system's font database.
  std::function<QStringList()> japanese_families;
  bool OnUiThread() const override;
  void Post(std::function<void()> call) override;
  void Call(std::function<void()> call) override;
  void RunInBackground(std::function<void()> work, std::function<void()> done) override;
  // Watches the system's termination requests (SIGTERM on POSIX) through a pipe. Once one came,
  // until the next watch begins, message boxes are not shown: their text goes to stderr and they
  // answer as Escape does.
  void WatchTermination(std::function<void()> request) override;

  // The help window, once opened.
  QDialog* help_window() const { return help_.data(); }

 private:
  std::unique_ptr<QApplication> owned_app_;
  std::unique_ptr<QObject> filter_;
  QPointer<QDialog> help_;
  ShellTexts texts_;
  std::vector<QPointer<QMessageBox>> boxes_;  // the message boxes open, the latest last
  std::unique_ptr<QSocketNotifier> termination_;
  std::function<void()> termination_request_;
  bool ending_ = false;  // a termination request came: the program is ending
};

}  // namespace zandrel::shell::qt
