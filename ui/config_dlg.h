#pragma once

#include <string_view>

#include "settings/file_types.h"
#include "ui/shell/dialog.h"

namespace zandrel::ui {

// The text the viewer shows for an entry's flags; flags outside 0 to 3 copy the file, and show
// as flags 1 do.
std::string_view FlagsText(std::int32_t flags);

// The file-type viewer: the table's rows, for viewing only.
class CConfigDlg final : public shell::CDialog {
 public:
  explicit CConfigDlg(const FileTypeTable& table);
  void DoDataExchange(shell::CDataExchange& dx) override;
  // Fills the list from the table; returns true.
  bool OnInitDialog() override;

 private:
  const FileTypeTable& table_;
  shell::CListCtrl list_;
};

}  // namespace zandrel::ui
