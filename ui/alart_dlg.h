#pragma once

#include <string>

#include "ui/shell/dialog.h"

namespace zandrel::ui {

// The variant prompt: the question and its four answers, 1, 6, 7 and 2.
class CAlartDlg final : public shell::CDialog {
 public:
  CAlartDlg();
  // Runs the prompt; returns the id of the answer's button, 2 for every request to close.
  int DoModal() override;
  void DoDataExchange(shell::CDataExchange& dx) override;
  const shell::MessageMap* GetMessageMap() const override;
  void OnConvert() { EndDialog(6); }
  void OnNoConvert() { EndDialog(7); }

  std::string message;  // the question, bytes with CR LF line ends
};

}  // namespace zandrel::ui
