/*
 * Gives FileSystem and InputFile the behaviour a system gets when it overrides nothing. Rewinding
 * and links answer with a failure status, while reading or replacing a whole file is composed from
 * the virtual OpenRead, OpenWrite, Query and CreateFolder, so a derived class's versions run
 * underneath. Failures travel back as Status values, and the first one ends the operation.
 */
#include "platform/file_system.h"

#include <cerrno>
#include <cstring>

#include "platform/lexical_path.h"

namespace zandrel {
namespace {

// The folder above `path` that may have to be made: FolderOf's, but none for the root "/".
std::string FolderAbove(std::string_view path, const PathRules& rules) {
  std::string folder = FolderOf(path, rules);
  if (folder.size() == 1 && folder[0] == rules.separator) folder.clear();
  return folder;
}

// Makes `folder` and the missing folders above it; ok when it is a folder afterwards.
Status MakeFolders(FileSystem& fs, const std::string& folder) {
  // The recursion climbs until a folder exists or no name is left, then creates downwards, since
  // CreateFolder needs an existing parent.
  if (folder.empty() || fs.IsFolder(folder)) return Status::Ok();
  if (Status parent = MakeFolders(fs, FolderAbove(folder, fs.Rules())); !parent.ok()) {
    return parent;
  }
  Status made = fs.CreateFolder(folder);
  // Something may appear between the check above and the creation: a folder there is success,
  // while a file there keeps kExists.
  return made.code() == FsCode::kExists && fs.IsFolder(folder) ? Status::Ok() : made;
}

}  // namespace

Status InputFile::Rewind() {
  return Status(FsAction::kRead, FsCode::kSystem, {}, "the file cannot be read again");
}

Status FileSystem::CreateLink(const std::string& path, const std::string& target) {
  (void)target;
  return Status(FsAction::kWrite, FsCode::kSystem, path, "symbolic links cannot be made here");
}

StatusOr<std::string> FileSystem::ReadLink(const std::string& path) {
  return Status(FsAction::kRead, FsCode::kSystem, path, "symbolic links cannot be read here");
}

Status FileSystem::ReplaceWhole(const std::string& path, std::string_view bytes) {
  if (Status folders = MakeFolders(*this, FolderAbove(path, Rules())); !folders.ok()) {
    return folders;
  }
  unsigned permissions = 0600;
  // The old file is open only within this if, so its handle is gone before OpenWrite; when it
  // cannot be opened, 0600 stands.
  if (const StatusOr<std::unique_ptr<InputFile>> old = OpenRead(path); old.ok()) {
    permissions = (*old)->Permissions();
  }
  StatusOr<std::unique_ptr<OutputFile>> out = OpenWrite(path, permissions);
  if (!out) return out.status();
  if (Status written = (*out)->Write(bytes); !written.ok()) {
    (*out)->Abandon();
    return written;
  }
  return (*out)->Close();
}

StatusOr<std::string> FileSystem::ReadWhole(const std::string& path, std::size_t limit) {
  StatusOr<std::unique_ptr<InputFile>> file = OpenRead(path);
  if (!file) return file.status();
  const Status too_large(FsAction::kRead, FsCode::kSystem, path, std::strerror(EFBIG));
  if ((*file)->Size() > limit) return too_large;
  std::string bytes;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const StatusOr<std::size_t> read = (*file)->Read(buffer.data(), buffer.size());
    if (!read) return read.status();
    if (*read == 0) return bytes;
    // Size() may be 0 for unknown, so the limit is checked again here. bytes never exceeds limit,
    // so the subtraction cannot wrap: with limit 10 and 8 bytes held, a read of 3 fails because 3
    // > 2.
    if (*read > limit - bytes.size()) return too_large;
    bytes.append(buffer.data(), *read);
  }
}

}  // namespace zandrel
