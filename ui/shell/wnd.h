#pragma once

#include <string>
#include <string_view>

#include "ui/shell/cmd_target.h"

namespace zandrel::shell {

class CDialog;

// A window: a dialog, or a control of one once it is attached to its object.
class CWnd : public CCmdTarget {
 public:
  // The dialog this control belongs to; nullptr for a dialog or a control not attached.
  CDialog* GetParent() const { return parent_; }
  // Sends `message` to this window's map, synchronously; false when nothing handled it.
  bool SendMessage(const Message& message) { return OnCmdMsg(message); }
  // Lets files dropped on this window reach its map (kDropFiles).
  void DragAcceptFiles(bool accept);
  bool AcceptsFiles() const { return accepts_files_; }
  // The default processing of a message: a control keeps no dropped text, so nothing happens.
  void Default() {}

  // Binds this object to control `id` of `dialog` (done once by DDX_Control).
  void Attach(CDialog& dialog, int id);
  void Detach();
  bool attached() const { return parent_ != nullptr; }

 protected:
  CDialog* parent_ = nullptr;
  int id_ = 0;
  bool accepts_files_ = false;
};

// An edit control.
class CEdit : public CWnd {};

// A report-style list view control.
class CListCtrl : public CWnd {
 public:
  // Inserts column `column` with `heading`, left-aligned, `width` pixels wide.
  void InsertColumn(int column, std::string_view heading, int width);
  // Inserts a row with `text` as its first column's text; returns its index, -1 on failure.
  int InsertItem(int row, std::string_view text);
  void SetItemText(int row, int column, std::string_view text);
};

}  // namespace zandrel::shell
