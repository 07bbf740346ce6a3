/*
 * Words failure reasons, from the C library for errno values and from Windows for missing files.
 */
#include <windows.h>

#include <cstring>

#include "platform/status.h"
#include "platform/win32/wide_text.h"

namespace zandrel {

std::string ErrnoReason(int error) { return std::strerror(error); }

std::string NotFoundReason() { return ErrorText(ERROR_FILE_NOT_FOUND, SystemCodePage()); }

}  // namespace zandrel
