#include "ui/overwrite_dlg.h"

#include "platform/system_text.h"
#include "ui/fill_in.h"
#include "ui/messages.h"
#include "ui/resources.h"

namespace zandrel::ui {

COverwriteDlg::COverwriteDlg(std::string folder)
    : CDialog(IDD_OVERWRITE),
      message_(std::string(SystemText(ui_text::kMirrorExists)) + folder + "\r\n" +
               std::string(SystemText(ui_text::kMirrorOverwrite))) {}

COverwriteDlg::COverwriteDlg(const std::string& first, int count)
    : CDialog(IDD_OVERWRITE),
      message_(FillIn(SystemText(ui_text::kOutputsExist), {std::to_string(count)}) + first +
               "\r\n" + std::string(SystemText(ui_text::kOutputsOverwrite))) {}

void COverwriteDlg::DoDataExchange(shell::CDataExchange& dx) {
  DDX_Text(dx, IDC_OVERWRITE_MESSAGE, message_);
}

}  // namespace zandrel::ui
