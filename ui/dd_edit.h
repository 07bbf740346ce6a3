#pragma once

#include "ui/shell/wnd.h"

namespace zandrel::ui {

// The log pane: an edit control that hands files dropped on it to the main window.
class CDDEdit final : public shell::CEdit {
 public:
  const shell::MessageMap* GetMessageMap() const override;
  // Sends the drop to the parent window synchronously, then to the default processing.
  void OnDropFiles(shell::DropList& drop);
};

}  // namespace zandrel::ui
