#include <windows.h>

#include "platform/absolute_paths.h"
#include "platform/win32/wide_text.h"

namespace zandrel {
namespace {

// `path` made absolute by the system: against the current folder of its drive, '/' read as '\',
// "." and ".." resolved; empty when the system cannot tell.
std::wstring FullPath(const std::wstring& path) {
  DWORD size = MAX_PATH;
  for (;;) {
    std::wstring full(size, L'\0');
    const DWORD n = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (n == 0) return {};
    if (n < size) {
      full.resize(n);
      return full;
    }
    size = n;
  }
}

// True for "X:\" and for "\\server\share\" with nothing after it.
bool IsRoot(const std::wstring& path) {
  if (path.size() == 3 && path[1] == L':') return true;
  if (path.size() < 3 || path[0] != L'\\' || path[1] != L'\\') return false;
  const std::size_t share = path.find(L'\\', 2);
  return share != std::wstring::npos && path.find(L'\\', share + 1) == path.size() - 1;
}

}  // namespace

StatusOr<std::vector<std::string>> AbsolutePaths(std::vector<std::string> paths) {
  const unsigned code_page = SystemCodePage();
  for (std::string& path : paths) {
    std::optional<std::wstring> wide = WideOf(path, code_page);
    if (!wide) {
      return Status(FsAction::kRead, FsCode::kEncoding, path,
                    path + ": not text in code page " + std::to_string(code_page));
    }
    // '/' is made '\' first: Wine would take a path that starts with '/' for one of its host.
    for (wchar_t& c : *wide) {
      if (c == L'/') c = L'\\';
    }
    std::wstring full = FullPath(*wide);
    if (full.empty()) {
      return Status(FsAction::kRead, FsCode::kSystem, path, ErrorText(::GetLastError(), code_page));
    }
    while (full.size() > 1 && full.back() == L'\\' && !IsRoot(full)) full.pop_back();
    std::optional<std::string> bytes = BytesOf(full, code_page);
    if (!bytes) {
      return Status(FsAction::kRead, FsCode::kEncoding, path,
                    ShownBytesOf(full, code_page) + ": the path cannot be spelled in code page " +
                        std::to_string(code_page));
    }
    path = std::move(*bytes);
  }
  return paths;
}

}  // namespace zandrel
