/*
 * Chooses the way out by asking the stream's handle for a console mode: a file or pipe has none
 * and gets the bytes through stdio, a console gets wide text through WriteConsoleW.
 */
#include <io.h>
#include <windows.h>

#include "cli/console_output.h"
#include "platform/win32/wide_text.h"

namespace zandrel {

void WriteText(std::FILE* stream, std::string_view bytes) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    return;
  }
  // Bytes that are no text in the code page are shown one by one as the code page reads them.
  const unsigned code_page = SystemCodePage();
  std::wstring text;
  if (std::optional<std::wstring> wide = WideOf(bytes, code_page)) {
    text = std::move(*wide);
  } else {
    text.resize(bytes.size());
    const int n = ::MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()),
                                        text.data(), static_cast<int>(text.size()));
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  // WriteConsoleW bypasses the stdio buffer, so text still waiting there must go out first.
  std::fflush(stream);
  for (std::wstring_view rest = text; !rest.empty();) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(rest.size() < 8192 ? rest.size() : 8192);
    // Moves on by what was really written; stopping at zero prevents an endless loop.
    if (!::WriteConsoleW(handle, rest.data(), chunk, &written, nullptr) || written == 0) return;
    rest.remove_prefix(written);
  }
}

}  // namespace zandrel
