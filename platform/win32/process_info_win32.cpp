/*
 * Asks the system about the running process; the executable's path is fetched as UTF-16 and then
 * spelled in the system code page.
 */
#include <io.h>
#include <windows.h>

#include "platform/process_info.h"
#include "platform/win32/module_path.h"
#include "platform/win32/wide_text.h"

namespace zandrel {

bool IsTerminal(std::FILE* file) { return ::_isatty(::_fileno(file)) == 1; }

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A path that was cut returns the whole buffer size, so equality means too small: 260 becomes
    // 520.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string ExecutablePath() {
  return BytesOf(ModulePath(), SystemCodePage()).value_or(std::string());
}

}  // namespace zandrel
