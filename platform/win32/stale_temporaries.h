#pragma once

#include <cstddef>
#include <string>

#include "platform/temporary_name.h"

namespace zandrel {

// This process as a writer of temporaries: its id and its creation time.
TemporaryWriter ThisWriter();

// A name for a new temporary of this process, numbered by a process-wide counter.
std::wstring NewTemporaryName();

// Whether `writer` still runs: a process with its id and creation time that has not exited.
// True when a process with that id exists but cannot be asked.
bool WriterRuns(const TemporaryWriter& writer);

// Removes the temporaries in the folder `folder` (an extended path whose way the caller has
// checked) that writers killed before their Close() left: entries with a writer's name that are
// regular files (no reparse point, no folder) owned by this process's user, whose writer no
// longer runs and which no one else has open. The count removed; 0 when nothing can be listed.
std::size_t RemoveStaleTemporariesIn(const std::wstring& folder);

}  // namespace zandrel
