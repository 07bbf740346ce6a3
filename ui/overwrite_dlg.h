#pragma once

#include <string>

#include "ui/shell/dialog.h"

namespace zandrel::ui {

// The question before a batch writes into a mirror folder that exists already, or a drop replaces
// "$" files that exist: 上書き (1) goes on, ｷｬﾝｾﾙ (2, also Escape and every request to close)
// ends the drop with nothing (more) written.
class COverwriteDlg final : public shell::CDialog {
 public:
  // The question names `folder` (bytes).
  explicit COverwriteDlg(std::string folder);
  // The question before "$" files are replaced: `count` exist, `first` (bytes) the first.
  COverwriteDlg(const std::string& first, int count);
  void DoDataExchange(shell::CDataExchange& dx) override;

  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

}  // namespace zandrel::ui
