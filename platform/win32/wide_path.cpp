#include "platform/win32/wide_path.h"

#include <optional>

#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"

namespace zandrel {
namespace {

// True when a name in the extended path `path` holds one of < > : " | ? * or a control character
// (the drive's own ':' and the "\\?\" prefix aside).
bool HoldsForbiddenCharacter(const std::wstring& path) {
  std::size_t start = 0;
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    start = 8;
  } else if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() >= 6 && path[5] == L':') {
    start = 6;
  } else {
    return false;  // a device or volume path: left to the system
  }
  for (std::size_t i = start; i < path.size(); ++i) {
    const wchar_t c = path[i];
    if (c < 0x20 || std::wstring_view(L"<>:\"|?*").find(c) != std::wstring_view::npos) return true;
  }
  return false;
}

}  // namespace

StatusOr<std::wstring> WidePath(const std::string& path, FsAction action, unsigned code_page) {
  std::optional<std::wstring> wide = WideOf(path, code_page);
  if (!wide || path.empty()) {
    return Status(action, FsCode::kSystem, path,
                  path.empty() ? "empty path"
                               : "the path is no text in code page " + std::to_string(code_page));
  }
  std::wstring extended = ExtendedPath(*wide);
  if (HoldsForbiddenCharacter(extended)) {
    // Through "\\?\" a ':' would name a stream of another file, "*" or "?" a pattern.
    return Status(action, FsCode::kSystem, path,
                  "the name holds a character that Windows does not allow in names");
  }
  return extended;
}

std::wstring_view NameOf(const std::wstring& wide) {
  const std::size_t sep = wide.rfind(L'\\');
  return sep == std::wstring::npos ? std::wstring_view(wide)
                                   : std::wstring_view(wide).substr(sep + 1);
}

Status RefuseReservedName(const std::wstring& wide, const std::string& path, FsAction action) {
  const std::optional<std::string_view> reason = ReservedNameReason(NameOf(wide));
  if (!reason) return Status::Ok();
  return Status(action, FsCode::kSystem, path, std::string(*reason));
}

}  // namespace zandrel
