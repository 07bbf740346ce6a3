/*
 * Runs the program's application object over a backend and gives the shell free functions to reach
 * it and to show messages. The constructor records the object in g_app, where AfxGetApp and
 * AfxMessageBox find it. Run lends it the backend for the span of InitInstance and ExitInstance;
 * outside that span AppName is empty and messages return a fixed answer without opening a window.
 */
#include "ui/shell/win_app.h"

#include "ui/shell/dialog.h"
#include "ui/shell/widget_text.h"

namespace zandrel::shell {
namespace {

CWinApp* g_app = nullptr;  // the one application object, as the framework keeps it

std::string_view FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view(".") : path.substr(0, slash);
}

}  // namespace

CWinApp::CWinApp(const Resources& resources) : resources_(&resources) { g_app = this; }

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

int CWinApp::Run(Backend& backend) {
  backend_ = &backend;
  backend.UseResources(*resources_);
  // Watched before InitInstance, so a request that comes while the main window runs is heard; the
  // empty handler set afterwards lets go of `this`.
  backend.WatchTermination([this] { OnTerminationRequest(); });
  InitInstance();
  const int result = ExitInstance();  // a request now ends the notice of settings not saved
  backend.WatchTermination({});
  backend_ = nullptr;
  return result;
}

void CWinApp::OnTerminationRequest() {
  // A copy, because open_ changes as dialogs close. The latest opened ends first, and the main
  // window is left for last.
  const std::vector<CDialog*> open = open_;
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (*it != m_pMainWnd) (*it)->EndDialog(IDCANCEL);
  }
  if (m_pMainWnd != nullptr) m_pMainWnd->OnTerminationRequest();
}

std::string CWinApp::AppName() const {
  if (backend_ == nullptr) return {};
  const std::string path = backend_->ExecutablePath();
  // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path is the name. A leading
  // dot is no extension: ".tool" stays as it is.
  std::string name = path.substr(path.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string CWinApp::HelpFilePath() const {
  if (!help_path_.empty()) return help_path_;
  if (backend_ == nullptr) return {};
  const std::string path = backend_->ExecutablePath();
  // "/opt/tool/bin/app" gives "/opt/tool/" and the help file's name.
  return std::string(FolderOf(FolderOf(path))) + "/" + std::string(resources_->texts.help_file);
}

void CWinApp::OnHelpFinder() {
  if (backend_ == nullptr || helping_) return;
  helping_ = true;
  const std::string path = HelpFilePath();
  DialogPeer* owner = m_pMainWnd ? m_pMainWnd->peer() : nullptr;
  if (!backend_->ShowHelp(owner, path)) {
    std::string shown = path;
    for (char& c : shown) c = c == '/' ? backend_->PathSeparator() : c;
    // The notice is bytes in the system code page; the resources' text is UTF-8.
    AfxMessageBox(backend_->Converter().FromUtf8(resources_->texts.help_missing) + shown);
  }
  helping_ = false;
}

void AfxMessageBox(std::string_view text) { AfxMessageBox(text, MessageBoxButtons::kOk); }

int AfxMessageBox(std::string_view text, MessageBoxButtons buttons) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr || !app->has_backend()) return buttons == MessageBoxButtons::kOk ? 1 : kIdNo;
  DialogPeer* owner = app->m_pMainWnd ? app->m_pMainWnd->peer() : nullptr;
  const TextConverter& converter = app->backend().Converter();
  return app->backend().MessageBox(owner, ToWidgetText(app->AppName(), converter),
                                   ToWidgetText(text, converter), buttons);
}

}  // namespace zandrel::shell
