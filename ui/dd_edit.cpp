/*
 * Passes files dropped on the edit control to its parent window, then runs the default processing.
 */
#include "ui/dd_edit.h"

#include "ui/shell/dialog.h"

namespace zandrel::ui {

const shell::MessageMap* CDDEdit::GetMessageMap() const {
  static const shell::MessageMapEntry kEntries[] = {
      {shell::MessageKind::kDropFiles, 0, 0,
       &shell::DropFilesHandler<CDDEdit, &CDDEdit::OnDropFiles>},
  };
  static const shell::MessageMap kMap{CEdit::GetMessageMap(), kEntries};
  return &kMap;
}

void CDDEdit::OnDropFiles(shell::DropList& drop) {
  if (shell::CWnd* parent = GetParent()) {
    // The parent gets a pointer to the caller's drop list, to be used during this send.
    parent->SendMessage({shell::MessageKind::kDropFiles, 0, &drop});
  }
  Default();
}

}  // namespace zandrel::ui
