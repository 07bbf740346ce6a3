#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zandrel {

// The process that writes a temporary: its id, and its start time to tell it from a later
// process given the same id.
struct TemporaryWriter {
  long pid = 0;
  std::uint64_t start = 0;  // clock ticks after boot (field 22 of /proc/PID/stat); 0: unknown
  friend bool operator==(const TemporaryWriter&, const TemporaryWriter&) = default;
};

// This process as a writer of temporaries.
TemporaryWriter ThisWriter();

// The name of temporary `counter` of `writer`: ".zandrel-PID-START-COUNTER", COUNTER in hex.
std::string TemporaryNameOf(const TemporaryWriter& writer, std::uint64_t counter);

// A name for a new temporary of this process, numbered by a process-wide counter.
std::string NewTemporaryName();

// The writer that the temporary's name `name` carries; nullopt for every other name, the
// ".zandrel-" and 16 hex digits of earlier versions among them (they carry no writer).
std::optional<TemporaryWriter> WriterOfTemporary(std::string_view name);

// Whether `writer` still runs: a live process (no zombie) with its id and start time. True
// when the system cannot tell (no /proc and a process with that id exists).
bool WriterRuns(const TemporaryWriter& writer);

// Removes the temporaries in the folder open as `dir` that writers killed before their Close()
// left: entries with a writer's name that are regular files (never a link, nothing followed)
// owned by `owner`, whose writer no longer runs. The count removed; 0 when the folder cannot be
// listed.
std::size_t RemoveStaleTemporariesAt(int dir, uid_t owner);

}  // namespace zandrel
