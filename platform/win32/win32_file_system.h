#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "platform/file_system.h"

namespace zandrel {

// The file system of Windows, through the wide calls. Byte paths are in `code_page` and are
// converted at each call; '\' separates, '/' is read as '\' too; paths of any length work. A
// path that is no text in the code page fails with kSystem; a folder entry whose name the code
// page cannot spell is left out of ListFolder() and handed to `left_out`.
class Win32FileSystem final : public FileSystem {
 public:
  // Receives each entry left out of a listing: action kList, the entry's path as it can be shown.
  using LeftOut = std::function<void(const Status&)>;

  Win32FileSystem(unsigned code_page, LeftOut left_out);
  PathRules Rules() const override { return rules_; }
  StatusOr<std::unique_ptr<InputFile>> OpenRead(const std::string& path) override;
  StatusOr<std::unique_ptr<OutputFile>> OpenWrite(const std::string& path,
                                                  unsigned permissions) override;
  Status Remove(const std::string& path) override;
  Status RemoveFolder(const std::string& path) override;
  bool IsFolder(const std::string& path) override;
  Status CopyFile(const std::string& source, const std::string& destination) override;
  Status CreateFolder(const std::string& path) override;
  StatusOr<std::vector<FolderEntry>> ListFolder(const std::string& path) override;
  bool SameFile(const std::string& a, const std::string& b) override;
  std::optional<PathInfo> Query(const std::string& path) override;
  std::optional<PathInfo> QueryEntry(const std::string& path) override;

 private:
  // The identity of the open `file` at `path`, which is of `kind`.
  std::optional<FileId> IdentityOf(void* file, const std::string& path, EntryKind kind);
  // What `path` names; `entry` leaves a link's reparse point unfollowed.
  std::optional<PathInfo> QueryPath(const std::string& path, bool entry);

  unsigned code_page_;
  PathRules rules_;
  LeftOut left_out_;
  // Notes the volume serial number of the files of `folder`.
  void RememberVolume(std::string folder, std::uint64_t serial);

  // Folders whose files were given an identity lately, with the serial numbers of their volumes.
  std::unordered_map<std::string, std::uint64_t> volumes_;
};

}  // namespace zandrel
