/*
 * Builds the whole overwrite question while the dialog is constructed, from catalog texts in the
 * process's language and the bytes of a path; DoDataExchange then ties the finished text to the
 * template's message control.
 */
#include "ui/overwrite_dlg.h"

#include "engine/format_text.h"
#include "platform/system_text.h"
#include "ui/messages.h"
#include "ui/resources.h"

namespace zandrel::ui {

COverwriteDlg::COverwriteDlg(std::string folder)
    : CDialog(IDD_OVERWRITE),
      message_(std::string(ui_text::kMirrorExists.view()) + folder + "\r\n" +
               std::string(ui_text::kMirrorOverwrite.view())) {}

// The count takes the place of %d, so 3 reads "(3 個)" in the Japanese text.
COverwriteDlg::COverwriteDlg(const std::string& first, int count)
    : CDialog(IDD_OVERWRITE),
      message_(FormatText(ui_text::kOutputsExist.view(), {std::to_string(count)}) + first + "\r\n" +
               std::string(ui_text::kOutputsOverwrite.view())) {}

void COverwriteDlg::DoDataExchange(shell::CDataExchange& dx) {
  DDX_Text(dx, IDC_OVERWRITE_MESSAGE, message_);
}

}  // namespace zandrel::ui
