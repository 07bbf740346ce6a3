#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/forwarding_file_system.h"

namespace zandrel {

// A file system that reads from `real` and changes nothing: each change a real run would make is
// reported to `plan` as one line ("would create FOLDER", "would write FILE", "would copy SOURCE ->
// FILE", "would link FILE -> TARGET", "would delete FILE"; control bytes in the paths escaped),
// and later calls answer as if it had been made. The bytes a run would write are kept only for the
// paths in `read_back` (the dropped paths: nothing else is read after the run writes it), so that
// those read back as written.
class PreviewFileSystem final : public ForwardingFileSystem {
 public:
  PreviewFileSystem(FileSystem& real, std::function<void(std::string_view)> plan,
                    std::set<std::string> read_back)
      : ForwardingFileSystem(real),
        real_(real),
        plan_(std::move(plan)),
        read_back_(std::move(read_back)) {}

  StatusOr<std::unique_ptr<InputFile>> OpenRead(const std::string& path) override;
  StatusOr<std::unique_ptr<OutputFile>> OpenWrite(const std::string& path,
                                                  unsigned permissions) override;
  Status Remove(const std::string& path) override;
  Status RemoveFolder(const std::string& path) override;
  Status CopyFile(const std::string& source, const std::string& destination) override;
  Status CreateFolder(const std::string& path, unsigned permissions = 0777) override;
  // Reports "would link FILE -> TARGET"; the link then reads back as made.
  Status CreateLink(const std::string& path, const std::string& target) override;
  StatusOr<std::string> ReadLink(const std::string& path) override;
  std::optional<PathInfo> Query(const std::string& path) override;
  std::optional<PathInfo> QueryEntry(const std::string& path) override;
  // A preview removes nothing.
  std::size_t RemoveStaleTemporaries(const std::string&) override { return 0; }

  // A file the run would have written.
  struct Planned {
    std::string bytes;  // kept only for a path in `read_back`
    unsigned permissions = 0644;
    FileId id;  // the real file's when it exists, else made up
  };

 private:
  // Whether a regular file could be created or emptied at `path`: ok, or why not.
  Status CanWrite(const std::string& path);
  std::optional<std::string> Parent(const std::string& path) const;
  Planned& Plan(const std::string& path);
  // What the run would have made at `path`, if anything.
  std::optional<PathInfo> PlannedAt(const std::string& path) const;

  FileSystem& real_;
  std::function<void(std::string_view)> plan_;
  std::set<std::string> read_back_;
  std::map<std::string, PathInfo> folders_;  // folders the run would have made
  std::map<std::string, Planned> files_;     // files it would have written and not deleted
  std::map<std::string, std::pair<std::string, FileId>> links_;  // links it would have made
  std::set<std::string> deleted_;  // existing files it would have deleted
  std::uint64_t next_inode_ = 1;
};

}  // namespace zandrel
