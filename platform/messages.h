#pragma once

#include <string_view>

#include "platform/system_text.h"

namespace zandrel::platform_text {

// The words a failure's line starts with, by what was being done; each is followed by a space,
// the path, ": " and the system's reason. In the system code page (see SystemText).
inline const std::string_view kCannotRead = SystemText("cannot read");
inline const std::string_view kCannotWrite = SystemText("cannot write");
inline const std::string_view kCannotList = SystemText("cannot list");
inline const std::string_view kCannotCreateFolder = SystemText("cannot create the folder");
inline const std::string_view kCannotRemove = SystemText("cannot remove");
inline const std::string_view kCannotConvert = SystemText("cannot convert");
inline const std::string_view kCannotUse = SystemText("cannot use");

// The reason of a write the system took no byte of, and gave no error for.
inline const std::string_view kWroteNothing = SystemText("the system wrote nothing");

// The reason of a read whose file was cut short, grew or was written to while it was read.
inline const std::string_view kChangedWhileRead = SystemText("the file changed while it was read");

}  // namespace zandrel::platform_text
