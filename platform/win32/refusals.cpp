/*
 * Builds the Status values that turn down entries of the wrong kind, with one wording for each
 * case. RefuseUnlessRegular chooses among three of them from an open handle and its attributes,
 * and returns Ok for a regular file.
 */
#include "platform/win32/refusals.h"

#include "platform/win32/handle_info.h"

namespace zandrel {

Status LinkRefused(FsAction action, const std::string& path) {
  return Status(action, FsCode::kNotRegularFile, path, "it is a link, which is not followed");
}

Status FolderRefused(FsAction action, const std::string& path) {
  return Status(action, FsCode::kNotRegularFile, path, "is a folder");
}

Status NotRegular(FsAction action, const std::string& path) {
  return Status(action, FsCode::kNotRegularFile, path, "not a regular file");
}

Status NotAFolder(const std::string& path) {
  return Status(FsAction::kList, FsCode::kSystem, path, "not a folder");
}

Status SameAsSource(const std::string& path) {
  return Status(FsAction::kWrite, FsCode::kSameFile, path, "is the source itself");
}

Status RefuseUnlessRegular(HANDLE file, const FILE_ATTRIBUTE_TAG_INFO& tag, FsAction action,
                           const std::string& path) {
  // Tested before the folder bit, since a link to a folder can carry both attributes and would
  // otherwise be reported as a folder.
  if (IsLink(tag)) return LinkRefused(action, path);
  if (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FolderRefused(action, path);
  if (::GetFileType(file) != FILE_TYPE_DISK) return NotRegular(action, path);
  return Status::Ok();
}

}  // namespace zandrel
