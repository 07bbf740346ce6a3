#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/shell/backend.h"
#include "ui/shell/cmd_target.h"
#include "ui/shell/templates.h"

namespace zandrel::shell {

class CDialog;

// The application object: the program's resources, its command map, its main window and the
// help commands. One exists while the program runs.
class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(const Resources& resources);
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Runs InitInstance and ExitInstance over `backend`; returns ExitInstance's result.
  int Run(Backend& backend);
  // Returns false: the program ends when its main window closes.
  virtual bool InitInstance() { return false; }
  virtual int ExitInstance() { return 0; }
  // The system asks the program to end: the windows open over the main window end with Cancel,
  // then the main window closes as its close box closes it.
  virtual void OnTerminationRequest();

  // The running executable's file name without its extension: the caption of notices.
  std::string AppName() const;
  // The help file: the resources' help file below the executable's folder's parent, unless
  // another was set.
  std::string HelpFilePath() const;
  void SetHelpFilePath(std::string path) { help_path_ = std::move(path); }
  // Opens the help file's contents; a notice when it cannot be opened (the path as the system
  // writes it). Asked again while that notice is open, does nothing.
  void OnHelpFinder();
  void OnHelp() { OnHelpFinder(); }
  void OnContextHelp() { OnHelpFinder(); }

  const Resources& resources() const { return *resources_; }
  // Takes `resources` instead of those given at construction (the language chosen after the
  // settings were read); before Run only.
  void SetResources(const Resources& resources) { resources_ = &resources; }
  Backend& backend() const { return *backend_; }
  bool has_backend() const { return backend_ != nullptr; }

  CDialog* m_pMainWnd = nullptr;

 private:
  friend class CDialog;         // keeps open_ as its windows open and close
  std::vector<CDialog*> open_;  // the dialogs running, the latest last
  const Resources* resources_;
  Backend* backend_ = nullptr;
  std::string help_path_;
  bool helping_ = false;  // the help or its notice is being opened
};

// The application object; nullptr when none exists.
CWinApp* AfxGetApp();
// The notice: `text` (bytes, CR LF line ends) with an OK button, over the main window.
void AfxMessageBox(std::string_view text);
// A message with `buttons` over the main window; returns the answer's id (kIdNo when no window
// can open a question, 1 for a notice).
int AfxMessageBox(std::string_view text, MessageBoxButtons buttons);

}  // namespace zandrel::shell
