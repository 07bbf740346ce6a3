/*
 * Turns a Win32 error number into a Status: CodeOf sorts it into an FsCode, and ErrorText adds the
 * system's wording, so errors that share kSystem can still be told apart by their text.
 */
#include "platform/win32/win32_error.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace zandrel {

FsCode CodeOf(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return FsCode::kNotFound;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return FsCode::kExists;
    case ERROR_TOO_MANY_OPEN_FILES:
      return FsCode::kTooManyOpen;
    default:
      return FsCode::kSystem;
  }
}

Status Failure(FsAction action, const std::string& path, unsigned long error, unsigned code_page) {
  return Status(action, CodeOf(error), path, ErrorText(error, code_page));
}

}  // namespace zandrel
