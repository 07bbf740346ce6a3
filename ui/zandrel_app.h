#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings_store.h"
#include "settings/options_file.h"
#include "settings/settings_file.h"
#include "ui/shell/win_app.h"

namespace zandrel::ui {

// The application object: loads the settings when it is built, runs the main window, saves the
// settings after it, and handles the viewer and help commands.
class CZandrelApp final : public shell::CWinApp {
 public:
  // Loads the user's settings file, or the defaults when no location is known.
  CZandrelApp();
  // Loads the settings file at `settings_path`; nullopt: the defaults, and nothing is saved.
  explicit CZandrelApp(std::optional<std::string> settings_path);
  ~CZandrelApp() override;

  // Runs the main window modally; returns false, so the program ends when it closes.
  bool InitInstance() override;
  // Saves the settings, with a notice when they cannot be written (not when the file could not
  // be read: it is left as it is); returns 0.
  int ExitInstance() override;
  const shell::MessageMap* GetMessageMap() const override;
  // Opens the file-type viewer.
  void OnConfig();

  Settings settings;                    // `from`, `to` and the file-type table of the run
  WindowOptions options;                // section Options: unlisted files and exclusions
  std::vector<std::string> first_drop;  // absolute paths dropped as soon as the window shows
  std::optional<SaveResult> saved;      // what the last ExitInstance's save gave
  // Said once the window shows: the settings file could not be read, and why; "" when it was.
  std::string settings_notice;

 private:
  std::unique_ptr<SettingsStore> store_;
  std::string settings_path_;
};

}  // namespace zandrel::ui
