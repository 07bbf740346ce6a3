/*
 * Builds the application's state from the settings store, runs the main window on it and writes it
 * back. The constructor fills settings and options, InitInstance lends the object to the dialog,
 * whose destructor returns the two names, and ExitInstance then saves, so it has to come last.
 * Whether there is a save at all rests on store_ and settings_notice.
 */
#include "ui/zandrel_app.h"

#include "platform/default_platform.h"
#include "platform/system_text.h"
#include "ui/config_dlg.h"
#include "ui/failure_text.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/zandrel_dlg.h"

namespace zandrel::ui {

CZandrelApp::CZandrelApp() : CZandrelApp(DefaultSettingsPath()) {}

CZandrelApp::CZandrelApp(std::optional<std::string> settings_path) : CWinApp(ZandrelResources()) {
  if (settings_path) {
    settings_path_ = *settings_path;
    OpenedSettings opened = OpenSettingsStore(*settings_path);
    store_ = std::move(opened.store);
    if (!opened.read.ok()) {
      // A notice also bars the save in ExitInstance, so it must stay set for the whole run.
      settings_notice = std::string(ui_text::kSettingsUnreadable.view()) + FailureText(opened.read);
    }
    // store_ is used even after a failed read, so OpenSettingsStore has to hand one over in both
    // cases.
    settings = LoadSettings(*store_);
    options = LoadOptions(*store_);
  } else {
    SetDefaultFileTypes(settings.file_types);
  }
}

CZandrelApp::~CZandrelApp() = default;

bool CZandrelApp::InitInstance() {
  {
    CZandrelDlg dialog(*this);
    m_pMainWnd = &dialog;
    dialog.DoModal();
    // Cleared while the dialog still exists, so no pointer to a destroyed window is left behind.
    m_pMainWnd = nullptr;
  }  // the dialog's destructor hands `from` and `to` back
  return false;
}

int CZandrelApp::ExitInstance() {
  // A file that could not be read is not written over: what it holds would be lost.
  if (!store_ || !settings_notice.empty()) return 0;
  const bool options_written = WriteOptions(*store_, options);  // flushed with the settings
  saved = SaveSettings(*store_, settings);
  // A failed option write makes the result kFailed even when SaveSettings succeeded; set any
  // earlier, it would be overwritten by the line above.
  if (!options_written) saved = SaveResult::kFailed;
  // The names and the table of this run would be lost without a word otherwise.
  if (*saved == SaveResult::kFailed) {
    shell::AfxMessageBox(std::string(ui_text::kSettingsNotSaved.view()) + settings_path_);
  }
  return 0;
}

const shell::MessageMap* CZandrelApp::GetMessageMap() const {
  using shell::CommandHandler;
  using shell::MessageKind;
  static const shell::MessageMapEntry kEntries[] = {
      {MessageKind::kCommand, ID_CONFIG, ID_CONFIG,
       &CommandHandler<CZandrelApp, &CZandrelApp::OnConfig>},
      {MessageKind::kCommand, ID_HELP, ID_HELP, &CommandHandler<CWinApp, &CWinApp::OnHelp>},
      {MessageKind::kCommand, ID_HELP_FINDER, ID_HELP_FINDER,
       &CommandHandler<CWinApp, &CWinApp::OnHelpFinder>},
      {MessageKind::kCommand, ID_CONTEXT_HELP, ID_CONTEXT_HELP,
       &CommandHandler<CWinApp, &CWinApp::OnContextHelp>},
      {MessageKind::kCommand, ID_DEFAULT_HELP, ID_DEFAULT_HELP,
       &CommandHandler<CWinApp, &CWinApp::OnHelpFinder>},
  };
  static const shell::MessageMap kMap{CWinApp::GetMessageMap(), kEntries};
  return &kMap;
}

void CZandrelApp::OnConfig() {
  CConfigDlg viewer(settings.file_types);
  viewer.DoModal();
}

}  // namespace zandrel::ui
