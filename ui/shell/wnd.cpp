/*
 * Ties a control to its dialog by a parent pointer and an id, and forwards list calls to the
 * dialog's peer under that id. With no parent or no peer the calls do nothing, and inserting a row
 * returns -1.
 */
#include "ui/shell/wnd.h"

#include "ui/shell/dialog.h"
#include "ui/shell/widget_text.h"
#include "ui/shell/win_app.h"

namespace zandrel::shell {

void CWnd::DragAcceptFiles(bool accept) { accepts_files_ = accept; }

void CWnd::Attach(CDialog& dialog, int id) {
  parent_ = &dialog;
  id_ = id;
}

// The id stays as it was; attached() goes by the parent alone.
void CWnd::Detach() {
  parent_ = nullptr;
  accepts_files_ = false;
}

namespace {
DialogPeer* PeerOf(const CWnd& control) {
  return control.GetParent() ? control.GetParent()->peer() : nullptr;
}

// A row's text as the list shows it; a list has a peer only while the application runs.
std::string RowText(std::string_view bytes) {
  return ToWidgetText(bytes, AfxGetApp()->backend().Converter());
}
}  // namespace

void CListCtrl::InsertColumn(int column, std::string_view heading, int width) {
  // The heading goes to the peer as it came, while row texts pass through RowText first.
  if (DialogPeer* peer = PeerOf(*this)) peer->InsertColumn(id_, column, heading, width);
}

int CListCtrl::InsertItem(int row, std::string_view text) {
  DialogPeer* peer = PeerOf(*this);
  return peer ? peer->InsertItem(id_, row, RowText(text)) : -1;
}

void CListCtrl::SetItemText(int row, int column, std::string_view text) {
  if (DialogPeer* peer = PeerOf(*this)) peer->SetItemText(id_, row, column, RowText(text));
}

}  // namespace zandrel::shell
