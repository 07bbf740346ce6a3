#include "ui/shell/notice_on_stderr.h"

#include <cstdio>
#include <string>

namespace zandrel::shell {

void WriteNoticeToStderr(std::string_view caption, std::string_view text) {
  std::string line(caption);
  line += ": ";
  line += text;
  if (line.back() != '\n') line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace zandrel::shell
