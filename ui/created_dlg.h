#pragma once

#include <string>
#include <vector>

#include "drop/created_log.h"
#include "ui/shell/dialog.h"

namespace zandrel::ui {

// After a stopped folder batch: the list of what it created, the half-written file marked, with
// 作成したものを削除 (ends with IDC_REMOVE_CREATED) and 閉じる (2, also Escape).
class CCreatedDlg final : public shell::CDialog {
 public:
  // `created`: each entry once, in creation order; `partial`: the file being written when the
  // batch stopped ("" when none).
  CCreatedDlg(const std::vector<CreatedEntry>& created, std::string partial);
  void DoDataExchange(shell::CDataExchange& dx) override;
  bool OnInitDialog() override;
  const shell::MessageMap* GetMessageMap() const override;
  void OnRemove() { EndDialog(IDC_REMOVE_CREATED_RESULT); }

  // The result of DoModal when removal was chosen.
  static constexpr int IDC_REMOVE_CREATED_RESULT = 1016;

 private:
  const std::vector<CreatedEntry>& created_;
  std::string partial_;
  std::string heading_;
  shell::CListCtrl list_;
};

}  // namespace zandrel::ui
