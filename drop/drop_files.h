#pragma once

#include <span>
#include <string>

#include "drop/drop_host.h"
#include "platform/file_system.h"
#include "settings/file_types.h"

namespace zandrel {

// Everything one drop works with.
struct DropContext {
  FileSystem& fs;
  DropHost& host;
  const FileTypeSnapshot& file_types;
};

// Handles one drop: the dropped `paths` (absolute) in their order, dropped files converted or
// copied beside themselves, the first folder mirrored, every line written to the host's log.
void OnDropFiles(const DropContext& context, DropFields& fields,
                 std::span<const std::string> paths);

}  // namespace zandrel
