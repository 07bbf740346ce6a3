#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zandrel {

// True when `name`, a file named on the command line (relative to the current folder), names
// nothing on the system.
bool NamesNothing(const std::string& name);

// What reading a file named on the command line gave: its bytes, or why there are none.
struct NamedFileRead {
  std::optional<std::string> bytes;
  bool missing = false;  // nothing is there
  std::string reason;    // the system's reason, when it could not be read
};

// Reads the file `name` names on the command line (relative to the current folder) from the
// system; a file of more than `limit` bytes is not read, as too large.
NamedFileRead ReadNamedFile(const std::string& name, std::size_t limit);

}  // namespace zandrel
