#include "ui/config_dlg.h"

#include <cstring>

#include "ui/messages.h"
#include "ui/resources.h"

namespace zandrel::ui {

std::string_view FlagsText(std::int32_t flags) {
  if (flags >= 0 && flags <= 3) return ui_text::kFlagsTexts[flags].view();
  return ui_text::kFlagsTexts[1].view();
}

CConfigDlg::CConfigDlg(const FileTypeTable& table) : CDialog(IDD_CONFIG), table_(table) {}

void CConfigDlg::DoDataExchange(shell::CDataExchange& dx) {
  DDX_Control(dx, IDC_FILE_TYPES, list_);
}

bool CConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  list_.InsertColumn(0, ui_text::Utf8Of(ui_text::kExtensionHeading), 60);
  list_.InsertColumn(1, ui_text::Utf8Of(ui_text::kFlagsHeading), 120);
  for (int j = 0; j < table_.count; ++j) {
    const FileTypeEntry& entry = table_.entries[j];
    list_.InsertItem(j, std::string_view(entry.name, strnlen(entry.name, sizeof entry.name)));
    list_.SetItemText(j, 1, FlagsText(entry.flags));
  }
  return true;
}

}  // namespace zandrel::ui
