#pragma once

#include <string>

#include "platform/status.h"
#include "platform/win32/windows_api.h"

namespace zandrel {

// The refusal of a link as `action` on `path`: a link is not followed.
Status LinkRefused(FsAction action, const std::string& path);

// The refusal of a folder where `action` on `path` wants a regular file.
Status FolderRefused(FsAction action, const std::string& path);

// The refusal of a special file where `action` on `path` wants a regular file.
Status NotRegular(FsAction action, const std::string& path);

// The refusal of a listing of `path`, which is no folder.
Status NotAFolder(const std::string& path);

// The refusal to write a copy at `path`, which is the copy's source itself.
Status SameAsSource(const std::string& path);

// Ok when the open `file`, of the attributes `tag`, is a regular file; the refusal of a link, a
// folder or a special file as `action` on `path` otherwise.
Status RefuseUnlessRegular(HANDLE file, const FILE_ATTRIBUTE_TAG_INFO& tag, FsAction action,
                           const std::string& path);

}  // namespace zandrel
