#pragma once

#include <string>
#include <string_view>

namespace zandrel {

// The three fields of the window that a drop reads and writes.
struct DropFields {
  std::string from;
  std::string to;
  std::string result_log;
};

// The window's fields as a drop reads them, and its log as the drop writes it.
class DropForm {
 public:
  virtual ~DropForm() = default;
  // Reads the window's controls into `fields`.
  virtual void ReadFields(DropFields& fields) = 0;
  // The drop's log grew by `text`, whole CR LF ended lines; a drop's log begins empty and only
  // grows, so each call shows what is new.
  virtual void AppendLog(std::string_view text) = 0;
};

}  // namespace zandrel
