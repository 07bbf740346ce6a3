#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/temporary_name.h"

namespace zandrel {

// This process as a writer of temporaries.
TemporaryWriter ThisWriter();

// A name for a new temporary of this process, numbered by a process-wide counter.
std::string NewTemporaryName();

// Whether `writer` still runs: a live process (no zombie) with its id and start time. True
// when the system cannot tell (no /proc and a process with that id exists).
bool WriterRuns(const TemporaryWriter& writer);

// Removes the temporaries in the folder open as `dir` that writers killed before their Close()
// left: entries with a writer's name that are regular files (never a link, nothing followed)
// owned by `owner`, whose writer no longer runs. The count removed; 0 when the folder cannot be
// listed.
std::size_t RemoveStaleTemporariesAt(int dir, uid_t owner);

}  // namespace zandrel
