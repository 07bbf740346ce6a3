/*
 * Resolves one command-line name to an absolute path and looks it up on the default file system,
 * either just to learn whether an entry is there or to read its bytes.
 */
#include "cli/named_files.h"

#include <vector>

#include "platform/absolute_paths.h"
#include "platform/default_platform.h"

namespace zandrel {

bool NamesNothing(const std::string& name) {
  const StatusOr<std::vector<std::string>> absolute = AbsolutePaths({name});
  // A name that cannot be resolved is the reader's to report.
  return absolute && !DefaultFileSystem()->QueryEntry(absolute->front());
}

NamedFileRead ReadNamedFile(const std::string& name, std::size_t limit) {
  NamedFileRead read;
  const StatusOr<std::vector<std::string>> absolute = AbsolutePaths({name});
  if (!absolute) {
    read.reason = absolute.status().reason();
    return read;
  }
  const std::unique_ptr<FileSystem> system = DefaultFileSystem();
  // Looked up before the read so that absence gets its own flag: ReadPatternFiles ends with a
  // usage error on `missing`, but with kFailed on a `reason`.
  if (!system->QueryEntry(absolute->front())) {
    read.missing = true;
    return read;
  }
  StatusOr<std::string> bytes = system->ReadWhole(absolute->front(), limit);
  if (!bytes) {
    read.reason = bytes.status().reason();
    return read;
  }
  read.bytes = std::move(*bytes);
  return read;
}

}  // namespace zandrel
