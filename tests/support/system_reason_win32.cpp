/*
 * Gives two different texts, since Windows has separate error codes for a missing file and a
 * missing folder.
 */
#include <windows.h>

#include "platform/win32/wide_text.h"
#include "tests/support/system_reason.h"

namespace zandrel::testing {

std::string NoSuchFileReason() { return ErrorText(ERROR_FILE_NOT_FOUND, SystemCodePage()); }

std::string NoSuchFolderReason() { return ErrorText(ERROR_PATH_NOT_FOUND, SystemCodePage()); }

}  // namespace zandrel::testing
