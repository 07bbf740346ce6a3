#pragma once

#include <string>
#include <string_view>

#include "drop/drop_files.h"

namespace zandrel {

// Mirrors the folder `folder_path` beside itself: every path below `parent_prefix` converted with
// ConvertName, folders created, text files converted, other listed files copied. Returns the count
// of folders and files created; -2 when a text file would be written onto its source; -1 when a
// text file could not be converted. Depth first, pre-order, entries in name order; each folder
// is listed whole before anything is created in it, what the walk made is never taken for a
// source, and links to folders are not followed.
int ConvertFolderTree(const DropContext& context, const std::string& parent_prefix,
                      const std::string& folder_path, std::string_view to, std::string_view from);

}  // namespace zandrel
