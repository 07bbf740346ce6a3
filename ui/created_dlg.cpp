#include "ui/created_dlg.h"

#include "engine/format_text.h"
#include "platform/system_text.h"
#include "ui/messages.h"
#include "ui/resources.h"

namespace zandrel::ui {

// The header spells this result as a plain number; the build stops if it and the button's resource
// number drift apart.
static_assert(CCreatedDlg::IDC_REMOVE_CREATED_RESULT == IDC_REMOVE_CREATED);

CCreatedDlg::CCreatedDlg(const std::vector<CreatedEntry>& created, std::string partial)
    : CDialog(IDD_CREATED),
      created_(created),
      partial_(std::move(partial)),
      heading_(FormatText(ui_text::kCreatedHeading.view(), {std::to_string(created.size())})) {}

void CCreatedDlg::DoDataExchange(shell::CDataExchange& dx) {
  DDX_Control(dx, IDC_CREATED_LIST, list_);
  DDX_Text(dx, IDC_CREATED_HEADING, heading_);
}

bool CCreatedDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  list_.InsertColumn(0, ui_text::Utf8Of(ui_text::kCreatedPathHeading), 365);
  list_.InsertColumn(1, ui_text::Utf8Of(ui_text::kCreatedKindHeading), 125);
  int row = 0;
  for (const CreatedEntry& entry : created_) {
    list_.InsertItem(row, entry.path);
    list_.SetItemText(row, 1,
                      entry.folder             ? ui_text::kCreatedFolder.view()
                      : entry.path == partial_ ? ui_text::kCreatedHalfWritten.view()
                                               : ui_text::kCreatedFile.view());
    ++row;
  }
  return true;
}

const shell::MessageMap* CCreatedDlg::GetMessageMap() const {
  using shell::CommandHandler;
  static const shell::MessageMapEntry kEntries[] = {
      {shell::MessageKind::kCommand, IDC_REMOVE_CREATED, IDC_REMOVE_CREATED,
       &CommandHandler<CCreatedDlg, &CCreatedDlg::OnRemove>},
  };
  static const shell::MessageMap kMap{CDialog::GetMessageMap(), kEntries};
  return &kMap;
}

}  // namespace zandrel::ui
