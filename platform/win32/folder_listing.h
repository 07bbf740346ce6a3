#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/file_system.h"
#include "platform/win32/windows_api.h"

namespace zandrel {

// One entry of a folder's listing, as the listing takes it.
struct Listed {
  FolderEntry entry;
  bool file_link = false;  // a link that is no folder: its target decides its kind
};

// Reads the listing of the open folder `folder` (`path` in bytes), whose files are on `volume`,
// and calls `take` with each entry but "." and ".."; a name that `code_page` cannot spell is
// listed refused, so that a walk reports it (and fails) instead of passing it by. The failure of
// the listing as the system tells it.
Status ForEachListed(HANDLE folder, const std::string& path, std::uint64_t volume,
                     unsigned code_page, const std::function<void(Listed&)>& take);

}  // namespace zandrel
