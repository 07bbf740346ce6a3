#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"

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
  Status CreateFolder(const std::string& path) override;
  StatusOr<std::vector<FolderEntry>> ListFolder(const std::string& path) override;
  std::optional<PathInfo> Query(const std::string& path) override;
  std::optional<PathInfo> QueryEntry(const std::string& path) override;
  // Holds `folder` open; paths below it are then reached one component at a time from it, with
  // O_NOFOLLOW, through a cache of the folders opened on the way last.
  Status HoldOutputRoot(const std::string& folder) override;
  void ReleaseOutputRoots() override;
  // Also follows a link to the file it leads to, keeps the old file's owner where it may, makes
  // the missing folders the user's only (0700) and syncs the file and its folder.
  Status ReplaceWhole(const std::string& path, std::string_view bytes) override;
  // Temporaries are named ".zandrel-PID-START-COUNTER" (stale_temporaries.h); the folder is
  // reached as a path to be written is, and a stale one must be the user's (the effective id's).
  std::size_t RemoveStaleTemporaries(const std::string& folder) override;

  class Place;  // a path's folder as a descriptor, and its last component

 private:
  // Finds the folder of `path` for `action`: below a held root without following a link, else
  // as the system resolves it; false with the reason in `status`.
  bool Resolve(const std::string& path, FsAction action, Place& place, Status& status);
  // Resolve() under the lock; the place keeps its folder open after the lock is let go, so the
  // call itself runs beside those of other threads.
  bool ResolveShared(const std::string& path, FsAction action, Place& place, Status& status);
  // Forgets the cached folders at and below `path`.
  void ForgetHeld(const std::string& path);

  // A folder descriptor, closed when the last one using it lets go.
  struct OpenFolder {
    explicit OpenFolder(int fd) : fd(fd) {}
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();
    int fd;
  };
  struct Root {
    std::string path;
    std::shared_ptr<OpenFolder> folder;
  };
  struct HeldFolder {
    std::string name;
    std::shared_ptr<OpenFolder> folder;
  };
  struct RecentFolder {
    std::string path;
    std::shared_ptr<OpenFolder> folder;
  };
  PathRules rules_;
  unsigned umask_ = 022;
  std::mutex mutex_;  // guards the roots and the cache: a drop may run beside the window's thread
  std::vector<Root> roots_;
  std::size_t chain_root_ = 0;        // the root the cache starts at
  std::vector<HeldFolder> chain_;     // the folders below it opened last, outermost first
  std::vector<RecentFolder> recent_;  // folders below the roots reached last, the latest last
  std::thread::id holder_;            // the thread that held the roots last
  // The caches' sizes, within the descriptors the process may have open (DescriptorBudget).
  std::size_t max_held_ = 0;    // folders held in the chain at most; deeper ones open per call
  std::size_t max_recent_ = 0;  // folders kept for the workers at most
};

// The code page named by the codeset of the current LC_CTYPE locale.
CodePage CodePageOfLocale();

}  // namespace zandrel
