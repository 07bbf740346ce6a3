/*
 * Joins the patterns into one edit text and splits that text back into patterns, with DDX_Text
 * carrying it to and from the control.
 */
#include "ui/exclude_dlg.h"

#include "ui/resources.h"

namespace zandrel::ui {

CExcludeDlg::CExcludeDlg(std::vector<std::string> patterns) : CDialog(IDD_EXCLUDE) {
  for (const std::string& pattern : patterns) text_ += pattern + "\r\n";
}

void CExcludeDlg::DoDataExchange(shell::CDataExchange& dx) {
  DDX_Text(dx, IDC_EXCLUDE_PATTERNS, text_);
}

std::vector<std::string> CExcludeDlg::patterns() const {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Equality is allowed so that text ending in a newline gives one last empty line, skipped below.
  while (start <= text_.size()) {
    std::size_t end = text_.find('\n', start);
    if (end == std::string::npos) end = text_.size();
    std::string_view line = std::string_view(text_).substr(start, end - start);
    // Lines are cut at LF, so the CR is trimmed here: " *.o \r" gives "*.o".
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first != std::string_view::npos) {
      line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
      lines.emplace_back(line);
    }
    start = end + 1;
  }
  return lines;
}

}  // namespace zandrel::ui
