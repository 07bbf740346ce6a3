/*
 * Shows `message` as the question and turns the two convert buttons into results 6 and 7 through
 * the message map.
 */
#include "ui/alart_dlg.h"

#include "ui/resources.h"

namespace zandrel::ui {

CAlartDlg::CAlartDlg() : CDialog(IDD_ALART) {}

int CAlartDlg::DoModal() { return CDialog::DoModal(); }

void CAlartDlg::DoDataExchange(shell::CDataExchange& dx) { DDX_Text(dx, IDC_MESSAGE, message); }

const shell::MessageMap* CAlartDlg::GetMessageMap() const {
  using shell::CommandHandler;
  static const shell::MessageMapEntry kEntries[] = {
      {shell::MessageKind::kCommand, IDC_NO_CONVERT, IDC_NO_CONVERT,
       &CommandHandler<CAlartDlg, &CAlartDlg::OnNoConvert>},
      {shell::MessageKind::kCommand, IDC_CONVERT, IDC_CONVERT,
       &CommandHandler<CAlartDlg, &CAlartDlg::OnConvert>},
  };
  // Chained to the base map, so that commands without an entry here, answers 1 and 2 among them,
  // are left to CDialog.
  static const shell::MessageMap kMap{CDialog::GetMessageMap(), kEntries};
  return &kMap;
}

}  // namespace zandrel::ui
