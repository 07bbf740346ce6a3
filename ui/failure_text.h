#pragma once

#include <string>

#include "platform/status.h"

namespace zandrel::ui {

// A failed file-system call as the window says it: the program's words for what could not be
// done with the path, around the reason ("/p/$a.txt を書き込めません: 許可されていない操作です"),
// the control bytes of both escaped.
std::string FailureText(const Status& failure);

// The reason of `status` in the window's words: the system's own text as it is; the reasons the
// core itself gives (the destination is the source, not a regular file, ...) in Japanese.
std::string ReasonText(const Status& status);

}  // namespace zandrel::ui
