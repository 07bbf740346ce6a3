#include "ui/overwrite_dlg.h"

#include "ui/messages.h"
#include "ui/resources.h"

namespace zandrel::ui {

COverwriteDlg::COverwriteDlg(std::string folder)
    : CDialog(IDD_OVERWRITE),
      message_(std::string(ui_text::kMirrorExists) + folder + "\r\n" +
               std::string(ui_text::kMirrorOverwrite)) {}

void COverwriteDlg::DoDataExchange(shell::CDataExchange& dx) {
  DDX_Text(dx, IDC_OVERWRITE_MESSAGE, message_);
}

}  // namespace zandrel::ui
