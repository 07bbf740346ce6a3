#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zandrel {

// The process that writes a temporary: its id, and its start time to tell it from a later
// process given the same id.
struct TemporaryWriter {
  long pid = 0;
  // When the process started, in the system's units (POSIX: clock ticks after boot, field 22 of
  // /proc/PID/stat; Windows: the creation time of GetProcessTimes); 0: unknown.
  std::uint64_t start = 0;
  friend bool operator==(const TemporaryWriter&, const TemporaryWriter&) = default;
};

// The name of temporary `counter` of `writer`: ".zandrel-PID-START-COUNTER", PID and START in
// decimal, COUNTER in hex.
std::string TemporaryNameOf(const TemporaryWriter& writer, std::uint64_t counter);

// The writer that the temporary's name `name` carries; nullopt for every other name, the
// ".zandrel-" and 16 hex digits of earlier versions among them (they carry no writer).
std::optional<TemporaryWriter> WriterOfTemporary(std::string_view name);

}  // namespace zandrel
