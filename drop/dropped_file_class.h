#pragma once

#include <string>
#include <string_view>

#include "drop/drop_files.h"

namespace zandrel {

// What a drop does with the file at `path`, whose output is `output` (its name or new path): the
// table's class, and for a type the table does not list the front end's rule (the file's text
// decides kText); kUnknown when it is left out. The failure of reading it for kText.
StatusOr<FileClass> DroppedFileClass(const DropContext& context, const std::string& path,
                                     std::string_view output);

}  // namespace zandrel
