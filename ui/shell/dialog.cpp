/*
 * Runs a modal dialog on a backend window and carries texts, commands and drops between the two.
 * DoModal builds the window, lets OnInitDialog fill it through DoDataExchange, then blocks until
 * EndDialog. Texts travel as bytes: texts_ keeps what was last set and revisions_ the control's
 * change count just after it, so an equal count shows that the control has not been edited since.
 * Commands try the dialog's map first and then the application's.
 */
#include "ui/shell/dialog.h"

#include <vector>

#include "ui/shell/win_app.h"

namespace zandrel::shell {
namespace {

// The converter of the backend the dialogs run on; UTF-8 when none runs.
const TextConverter& ConverterOfApp() {
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->has_backend() ? app->backend().Converter() : Utf8Converter();
}

}  // namespace

void DDX_Text(CDataExchange& dx, int id, std::string& value) {
  if (dx.save) {
    value = dx.dialog.GetDlgItemText(id);
  } else {
    dx.dialog.SetDlgItemText(id, value);
  }
}

void DDX_Control(CDataExchange& dx, int id, CWnd& control) {
  if (!control.attached()) dx.dialog.AttachControl(id, control);
}

CDialog::CDialog(int template_id, CWnd* parent)
    : template_id_(template_id), parent_window_(parent) {}

CDialog::~CDialog() {
  for (auto& [id, control] : controls_) control->Detach();
}

const MessageMap* CDialog::GetMessageMap() const {
  // A member pointer to a virtual function calls the override, so a derived class can replace OnOK
  // or OnCancel without a map entry of its own.
  static const MessageMapEntry kEntries[] = {
      {MessageKind::kCommand, IDOK, IDOK, &CommandHandler<CDialog, &CDialog::OnOK>},
      {MessageKind::kCommand, IDCANCEL, IDCANCEL, &CommandHandler<CDialog, &CDialog::OnCancel>},
  };
  // The qualified name makes this a non-virtual call; a virtual one could come back here for the
  // map still being built.
  static const MessageMap kMap{CWnd::GetMessageMap(), kEntries};
  return &kMap;
}

int CDialog::DoModal() {
  CWinApp* app = AfxGetApp();
  if (app == nullptr || !app->has_backend()) return -1;
  const DialogTemplate* dialog = app->resources().Dialog(template_id_);
  if (dialog == nullptr) return -1;
  DialogPeer* owner = nullptr;
  // A parent dialog that is not running gives a null owner; the main window steps in only when the
  // parent is null or no dialog.
  if (auto* parent = dynamic_cast<CDialog*>(parent_window_)) {
    owner = parent->peer();
  } else if (app->m_pMainWnd != nullptr && app->m_pMainWnd != this) {
    owner = app->m_pMainWnd->peer();
  }
  peer_ = app->backend().CreateDialog(*dialog, app->resources(), *this, owner);
  if (!peer_) return -1;
  // An EndDialog called within OnInitDialog is not lost, because RunModal then returns its result
  // at once.
  if (OnInitDialog()) peer_->FocusFirstTabStop();
  app->open_.push_back(this);
  const int result = peer_->RunModal();
  std::erase(app->open_, this);
  // The controls are detached while the window still exists, and the caches are emptied, so that a
  // second DoModal attaches and sets everything anew.
  for (auto& [id, control] : controls_) control->Detach();
  controls_.clear();
  texts_.clear();
  revisions_.clear();
  peer_.reset();
  return result;
}

void CDialog::EndDialog(int result) {
  if (peer_) peer_->End(result);
}

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

bool CDialog::UpdateData(bool save) {
  if (!peer_) return false;
  CDataExchange dx{*this, save};
  DoDataExchange(dx);
  return true;
}

void CDialog::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::AppendSystemMenu(int id, std::string_view text) {
  if (peer_) peer_->AppendSystemMenu(id, text);
}

void CDialog::CheckMenuItem(int id, bool checked) {
  if (peer_) peer_->CheckMenuItem(id, checked);
}

void CDialog::DefaultSysCommand(int id) {
  if (peer_) peer_->DefaultSysCommand(id);
}

void CDialog::SetIcon(int icon_id) {
  CWinApp* app = AfxGetApp();
  if (!peer_ || app == nullptr) return;
  if (const IconResource* icon = app->resources().Icon(icon_id)) peer_->SetIcon(*icon);
}

void CDialog::SetDlgItemText(int id, std::string bytes) {
  if (!peer_) return;
  ExchangedText& held = texts_.try_emplace(id, ConverterOfApp()).first->second;
  const auto revision = revisions_.find(id);
  const bool unchanged =
      revision != revisions_.end() && revision->second == peer_->TextRevision(id);
  std::string more;
  // A log that only grew is appended, so a long batch does not set its whole text each line.
  if (unchanged && bytes.size() > held.bytes().size() &&
      std::string_view(bytes).substr(0, held.bytes().size()) == held.bytes() &&
      held.Append(std::string_view(bytes).substr(held.bytes().size()), more)) {
    peer_->AppendText(id, more);
  } else if (!unchanged || bytes != held.bytes()) {
    // Also reached with equal bytes when the control was edited. With "ab" held and untouched,
    // "abc" appends just "c" if it converts piecewise, and "ab" again sends nothing.
    peer_->SetText(id, held.Set(std::move(bytes)));
  }
  // Read after the change, since our own set counts too; an older number would make the next call
  // take it for a user's edit.
  revisions_[id] = peer_->TextRevision(id);
}

void CDialog::AppendDlgItemText(int id, std::string_view bytes) {
  if (!peer_ || bytes.empty()) return;
  const auto revision = revisions_.find(id);
  const auto held = texts_.find(id);
  std::string more;
  if (held != texts_.end() && revision != revisions_.end() &&
      revision->second == peer_->TextRevision(id) && held->second.Append(bytes, more)) {
    peer_->AppendText(id, more);
    revisions_[id] = peer_->TextRevision(id);
    return;
  }
  // GetDlgItemText brings in what the user typed, so the edit is kept when the whole text is set
  // again.
  SetDlgItemText(id, GetDlgItemText(id) + std::string(bytes));
}

std::string CDialog::GetDlgItemText(int id) const {
  if (!peer_) return {};
  const auto held = texts_.find(id);
  const auto revision = revisions_.find(id);
  if (held != texts_.end() && revision != revisions_.end() &&
      revision->second == peer_->TextRevision(id)) {
    // The held bytes come back exactly as they were set, without a round trip through the window's
    // UTF-8 that might alter them.
    return held->second.bytes();
  }
  const std::string shown = peer_->Text(id);
  return held != texts_.end() ? held->second.Get(shown) : FromWidgetText(shown, ConverterOfApp());
}

bool CDialog::RouteCommand(int id) {
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->OnCmdMsg({MessageKind::kCommand, id});
}

void CDialog::Command(int id) {
  if (OnCmdMsg({MessageKind::kCommand, id})) return;
  RouteCommand(id);
}

void CDialog::SysCommand(int id) {
  if (OnCmdMsg({MessageKind::kSysCommand, id})) return;
  DefaultSysCommand(id);
}

bool CDialog::TakesDrops(int control_id) const {
  const auto control = controls_.find(control_id);
  if (control != controls_.end() && control->second->AcceptsFiles()) return true;
  return AcceptsFiles();
}

void CDialog::DropFiles(int control_id, std::vector<std::string> paths) {
  // The list lives for this call alone, so a handler that needs the paths later must copy them.
  DropList drop(std::move(paths));
  const Message message{MessageKind::kDropFiles, 0, &drop};
  const auto control = controls_.find(control_id);
  // Asks in the same order as TakesDrops: a control that accepts files gets the drop instead of
  // the dialog.
  if (control != controls_.end() && control->second->AcceptsFiles()) {
    control->second->SendMessage(message);
  } else if (AcceptsFiles()) {
    SendMessage(message);
  }
}

void CDialog::AttachControl(int id, CWnd& control) {
  control.Attach(*this, id);
  controls_[id] = &control;
}

}  // namespace zandrel::shell
