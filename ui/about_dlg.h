#pragma once

#include "ui/shell/dialog.h"

namespace zandrel::ui {

// The about box: the icon, the version and OK.
class CAboutDlg final : public shell::CDialog {
 public:
  CAboutDlg();
};

}  // namespace zandrel::ui
