#pragma once

#include <string>
#include <vector>

#include "ui/shell/dialog.h"

namespace zandrel::ui {

// The exclude patterns of a folder mirror, one gitignore pattern a line; OK (1) takes the lines,
// ｷｬﾝｾﾙ (2) leaves the patterns as they were.
class CExcludeDlg final : public shell::CDialog {
 public:
  explicit CExcludeDlg(std::vector<std::string> patterns);
  void DoDataExchange(shell::CDataExchange& dx) override;
  // The patterns as the lines read at OK: blank lines and blanks at the ends left out.
  std::vector<std::string> patterns() const;

 private:
  std::string text_;  // the lines, CR LF separated
};

}  // namespace zandrel::ui
