#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/held_folders.h"
#include "platform/posix/locale_code_page.h"
#include "platform/posix/posix_folder_opener.h"
#include "platform/posix/posix_input_file.h"

namespace zandrel {

// The file system of a POSIX system. Paths use '/'; the code page is that of LC_CTYPE at
// construction (call setlocale first to take the user's locale).
class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem();
  ~PosixFileSystem() override { ReleaseOutputRoots(); }
  PathRules Rules() const override { return rules_; }
  StatusOr<std::unique_ptr<InputFile>> OpenRead(const std::string& path) override;
  StatusOr<std::unique_ptr<OutputFile>> OpenWrite(const std::string& path,
                                                  unsigned permissions) override;
  Status Remove(const std::string& path) override;
  Status RemoveFolder(const std::string& path) override;
  Status CopyFile(const std::string& source, const std::string& destination) override;
  // Makes the folder with `permissions` (less the umask); bits a default ACL let through
  // besides are taken away before this returns.
  Status CreateFolder(const std::string& path, unsigned permissions = 0777) override;
  bool MakesLinks() const override { return true; }
  Status CreateLink(const std::string& path, const std::string& target) override;
  StatusOr<std::string> ReadLink(const std::string& path) override;
  StatusOr<std::vector<FolderEntry>> ListFolder(const std::string& path) override;
  std::optional<PathInfo> Query(const std::string& path) override;
  std::optional<PathInfo> QueryEntry(const std::string& path) override;
  // Holds `folder` open; paths below it are then reached one component at a time from it, with
  // O_NOFOLLOW, through the chain of folders opened on the way last (HeldFolders).
  Status HoldOutputRoot(const std::string& folder) override;
  void ReleaseOutputRoots() override;
  // Holds `folder` as HoldOutputRoot does; below it, reads, copies' sources, listings and
  // queries open their last component with O_NOFOLLOW too.
  Status HoldSourceRoot(const std::string& folder) override;
  void ReleaseSourceRoots() override;
  // Also follows a link to the file it leads to, keeps the old file's owner where it may, makes
  // the missing folders the user's only (0700) and syncs the file and its folder.
  Status ReplaceWhole(const std::string& path, std::string_view bytes) override;
  // Temporaries are named ".zandrel-PID-START-COUNTER" (stale_temporaries.h); the folder is
  // reached as a path to be written is, and a stale one must be the user's (the effective id's).
  std::size_t RemoveStaleTemporaries(const std::string& folder) override;

  class Place;  // a path's folder as a descriptor, and its last component

  // How many folders below held roots were opened so far: a walk's cost, for tests.
  std::uint64_t FoldersOpened() const { return held_.opened(); }

 private:
  // Finds the folder of `path` for `action` into `place`: below a held root without following a
  // link (with `sources_only`, below a root of sources only), else as the system resolves it.
  Status Resolve(const std::string& path, FsAction action, Place& place, bool sources_only = false);
  // Opens the regular file `path` for reading, below a root of sources without following a link.
  StatusOr<OpenedFile> OpenSource(const std::string& path);
  // Holds `folder` as a root of outputs or of sources.
  Status HoldRoot(const std::string& folder, bool source);

  PathRules rules_;
  unsigned umask_ = 022;
  PosixFolderOpener opener_;
  // Sized by the descriptors the process may have open (DescriptorBudget): each root keeps half
  // of the folders the budget gives.
  HeldFolders<char> held_;
};

}  // namespace zandrel
