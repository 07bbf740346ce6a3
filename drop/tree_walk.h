#pragma once

#include <string>
#include <string_view>

#include "drop/drop_files.h"
#include "drop/folder_tree.h"

namespace zandrel {

// Walks the dropped folder `folder_path` (held as a source root) and makes its mirror below
// `parent_prefix`, as ConvertFolderTree says; memory that runs out stops the batch as a failed
// call does, what it made handed on.
FolderTreeResult WalkFolderTree(const DropContext& context, const std::string& parent_prefix,
                                const std::string& folder_path, std::string_view to,
                                std::string_view from);

}  // namespace zandrel
