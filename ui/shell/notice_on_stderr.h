#pragma once

#include <string_view>

namespace zandrel::shell {

// Writes a message box's widget texts to stderr as "caption: text" and a line end, in place of
// the box: what a program ending on the system's request still says.
void WriteNoticeToStderr(std::string_view caption, std::string_view text);

}  // namespace zandrel::shell
