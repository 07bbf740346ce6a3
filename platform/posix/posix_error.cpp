/*
 * Builds the Status values of the POSIX file code, from an errno or for an entry that is refused
 * without one.
 */
#include "platform/posix/posix_error.h"

#include <cerrno>

namespace zandrel {

Status PosixError(FsAction action, const std::string& path, int error) {
  FsCode code = FsCode::kSystem;
  // Errors outside these tests stay kSystem and differ only in their reason; the process's and the
  // system's descriptor limits share one code.
  if (error == EEXIST) code = FsCode::kExists;
  if (error == ENOENT) code = FsCode::kNotFound;
  if (error == EMFILE || error == ENFILE) code = FsCode::kTooManyOpen;
  return Status(action, code, path, ErrnoReason(error));
}

Status NotRegular(FsAction action, const std::string& path) {
  return Status(action, FsCode::kNotRegularFile, path, "not a regular file");
}

Status LinkRefused(FsAction action, const std::string& path) {
  return Status(action, FsCode::kNotRegularFile, path, "it is a link, which is not followed");
}

}  // namespace zandrel
