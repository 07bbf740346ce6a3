#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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
  // O_NOFOLLOW, through a cache of the folders opened on the way last.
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
  std::uint64_t FoldersOpened() const { return folders_opened_.load(std::memory_order_relaxed); }

 private:
  // Finds the folder of `path` for `action`: below a held root without following a link, else
  // as the system resolves it; false with the reason in `status`.
  bool Resolve(const std::string& path, FsAction action, Place& place, Status& status);
  // Resolve() under the lock; the place keeps its folder open after the lock is let go, so the
  // call itself runs beside those of other threads.
  bool ResolveShared(const std::string& path, FsAction action, Place& place, Status& status);
  // Forgets the cached folders at and below `path`.
  void ForgetHeld(const std::string& path);
  // Opens the regular file `path` for reading, below a root of sources without following a link
  // (see SourceWay); -1 with the reason in `status`.
  int OpenSource(const std::string& path, struct stat* st, Status& status);
  // The index of the innermost root `path` lies below; roots_.size() when none.
  std::size_t InnermostRoot(const std::string& path) const;
  // Holds `folder` as a root of outputs or of sources.
  Status HoldRoot(const std::string& folder, bool source);
  // The way to `path` when it lies below a root of sources: 1 with `place` set, 0 when it lies
  // below none (the caller goes by the path), -1 with the reason in `status`.
  int SourceWay(const std::string& path, FsAction action, Place& place, Status& status);

  // A folder descriptor, closed when the last one using it lets go.
  struct OpenFolder {
    explicit OpenFolder(int fd) : fd(fd) {}
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();
    int fd;
  };
  // The held folder of the source root `path` itself; null when no such root is held.
  std::shared_ptr<OpenFolder> SourceRoot(const std::string& path);
  struct HeldFolder {
    std::string name;
    std::shared_ptr<OpenFolder> folder;
  };
  struct Root {
    std::string path;
    std::shared_ptr<OpenFolder> folder;
    bool output = false;            // held by HoldOutputRoot
    bool source = false;            // held by HoldSourceRoot: nothing below it is followed
    std::vector<HeldFolder> chain;  // the folders below it reached last, outermost first
    // Where the deep folders held begin: the chain's first max_held_ / 2 folders and those from
    // here to its end are held, the ones between let go (their names kept).
    std::size_t window = 0;
  };
  // Reaches the folders `way` below `root` (for `path`), from the deepest of the chain's held
  // folders that leads there, holding each opened; false with the reason in `status`.
  bool Reach(Root& root, const std::vector<std::string_view>& way, FsAction action,
             const std::string& path, Place& place, int& dir, Status& status);
  struct RecentFolder {
    std::string path;
    std::shared_ptr<OpenFolder> folder;
  };
  PathRules rules_;
  unsigned umask_ = 022;
  std::atomic<std::uint64_t> folders_opened_{0};
  std::mutex mutex_;  // guards the roots and the cache: a drop may run beside the window's thread
  std::vector<Root> roots_;
  std::vector<RecentFolder> recent_;  // folders below the roots reached last, the latest last
  std::thread::id holder_;            // the thread that held the roots last
  // The caches' sizes, within the descriptors the process may have open (DescriptorBudget).
  std::size_t max_held_ = 0;    // folders held below one root at most (Reach)
  std::size_t max_recent_ = 0;  // folders kept for the workers at most
};

// The code page named by the codeset of the current LC_CTYPE locale.
CodePage CodePageOfLocale();

}  // namespace zandrel
