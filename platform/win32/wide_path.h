#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace zandrel {

// The wide, extended form of the byte path `path` in `code_page`, or the failure of `action` on
// it: when it is empty, no text in the code page, or a name in it holds a character that Windows
// does not allow in names.
StatusOr<std::wstring> WidePath(const std::string& path, FsAction action, unsigned code_page);

// The last component of the extended path `wide`.
std::wstring_view NameOf(const std::wstring& wide);

// The refusal of a last component of `wide` that Windows reserves, as `action` on `path`; ok for
// any other.
Status RefuseReservedName(const std::wstring& wide, const std::string& path, FsAction action);

}  // namespace zandrel
