#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/brief_lock.h"
#include "platform/folder_opener.h"
#include "platform/status.h"

namespace zandrel {

// How much HeldFolders keeps open.
struct HeldBounds {
  std::size_t max_held = 1;    // folders below one root kept open at most
  std::size_t outermost = 0;   // of those, the outermost ones, never let go for deeper ones
  std::size_t max_recent = 0;  // folders kept by path for the threads that did not hold the roots
  // A call keeps every folder on its way open until it ends, not only the last one: a system
  // that opens the path itself by name relies on the folders above it being held.
  bool whole_way = false;
};

// Folders held open as roots, and below each root the chain of folders reached on the way there
// last: every folder below a root is opened from the one before it, never through a link (see
// FolderOpener), so that a folder swapped for a link fails the call instead of redirecting it.
// The chain keeps its outermost `outermost` folders and a window of its deepest ones, up to
// `max_held` in all; a folder let go on the way stays open for the call that reached it. The
// thread that held the roots last extends the chains; the others find the folders they reached
// last by path (a folder mirror's workers write into several folders at once), at most
// `max_recent` of them. Safe to call from any thread: the lock covers the bookkeeping only, the
// folders are opened beside the calls of other threads.
template <typename Char>
class HeldFolders {
  struct Root;

  // The lock of the bookkeeping, held a few hundred nanoseconds at a time by every worker's
  // call (LockBriefly).
  class Lock {
   public:
    void lock() { LockBriefly(mutex_); }
    void unlock() { mutex_.unlock(); }

   private:
    std::mutex mutex_;  // the system's own, which every system wakes a sleeper of
  };

 public:
  using Name = std::basic_string<Char>;
  using NameView = std::basic_string_view<Char>;

  // An open folder, closed when the last one using it lets go.
  class Folder {
   public:
    Folder(FolderOpener<Char>& opener, FolderHandle handle) : opener_(opener), handle_(handle) {}
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() { opener_.Close(handle_); }
    FolderHandle handle() const { return handle_; }

   private:
    FolderOpener<Char>& opener_;
    FolderHandle handle_;
  };
  using Shared = std::shared_ptr<const Folder>;

  // The folders one call reached on the way to a path, kept open while this lives.
  class Way {
   public:
    // False when no root holds the path: the caller goes by the path as the system resolves it.
    bool below_root() const { return root_ != nullptr; }
    // True when the root is one of sources (Hold with `source`).
    bool source() const { return source_; }
    // The folder that holds the path's last component.
    FolderHandle last() const { return folders_.back()->handle(); }
    // The volume of the root, which every folder reached below it shares (no link is followed
    // on the way); nullopt when the system did not tell it.
    std::optional<std::uint64_t> volume() const { return volume_; }

   private:
    friend class HeldFolders;
    std::shared_ptr<Root> root_;  // the root's bookkeeping, while it is held
    bool source_ = false;
    std::optional<std::uint64_t> volume_;
    bool owner_ = false;            // reached by the thread that extends the chains
    std::size_t depth_ = 0;         // the folders between the root and last()
    std::uint64_t generation_ = 0;  // the chain's, when last() was put at its end
    std::vector<Shared> folders_;   // the root first, last() last (only last() unless whole_way)
  };

  // With `whole_way`, every folder the chain keeps is one of the outermost.
  HeldFolders(FolderOpener<Char>& opener, HeldBounds bounds) : opener_(opener), bounds_(bounds) {
    bounds_.max_held = std::max<std::size_t>(bounds_.max_held, 1);
    bounds_.outermost =
        bounds_.whole_way ? bounds_.max_held : std::min(bounds_.outermost, bounds_.max_held);
  }
  HeldFolders(const HeldFolders&) = delete;
  HeldFolders& operator=(const HeldFolders&) = delete;
  ~HeldFolders() { Release(); }

  // True when `path` is held already; it is then held as a root of sources too when `source`.
  bool Mark(NameView path, bool source);
  // Holds the open folder `handle`, the folder `path` on `volume`, as a root of outputs or, with
  // `source`, of sources; a path held already keeps its folder, and `handle` is closed.
  void Hold(NameView path, FolderHandle handle, bool source,
            std::optional<std::uint64_t> volume = std::nullopt);
  // Lets go of every root.
  void Release();
  // Lets go of the roots held as sources only; a root held for outputs too stays, for them.
  void ReleaseSources();
  // The way to `path`: the folders between the innermost root that holds it and its last
  // component, each reached from the one before it and kept as `bounds` allow; a way that is not
  // below_root() when no root holds it (with `sources_only`, no root of sources). A failure to
  // open one is `action` on `shown`.
  StatusOr<Way> Reach(NameView path, FsAction action, const std::string& shown,
                      bool sources_only = false);
  // Makes the folder `name` in the last folder of `way` and takes it as the next folder of the
  // chain there, so that what goes in it next finds it; a failure is `action` on `shown`.
  Status Create(const Way& way, NameView name, FsAction action, const std::string& shown);
  // The folder `path` itself when a chain holds it now; null otherwise.
  Shared HeldAt(NameView path) const;
  // The held root at `path` itself (of sources only, with `source`); null when none.
  Shared RootAt(NameView path, bool source) const;
  // Lets go of the folders at and below `path` (a root there too, with `roots`), so that it can
  // be removed; true when a root was let go.
  bool Forget(NameView path, bool roots);
  // How many folders below the roots were opened so far: a walk's cost, for tests.
  std::uint64_t opened() const { return opened_.load(std::memory_order_relaxed); }

 private:
  struct Link {
    Name name;
    Shared folder;  // null once let go (its name kept, the chain's window past it)
  };
  struct Root {
    Name path;
    std::size_t length = 0;  // of the path without its trailing separators
    Shared folder;
    bool output = false;
    bool source = false;
    std::optional<std::uint64_t> volume;
    std::vector<Link> chain;  // the folders below it reached last, outermost first
    // Where the deep folders held begin: the chain's first `outermost` folders and those from
    // here to its end are held, the ones between let go.
    std::size_t window = 0;
    std::uint64_t generation = 0;  // moves on whenever the chain changes other than at its end
  };
  struct Recent {
    Name path;  // of the folder
    std::vector<Shared> folders;
  };

  // The folders between the root and `path`'s component at `last`, outermost first.
  std::vector<NameView> NamesBelow(const Root& root, NameView path, std::size_t last) const;
  // How many folders of the root's chain lead the way of `names`.
  static std::size_t Matching(const Root& root, const std::vector<NameView>& names);
  // Makes the root's chain lead the way of `names` as far as it holds it, the rest let go into
  // `gone`; how many of its folders lead there. Under the lock.
  std::size_t Trim(Root& root, const std::vector<NameView>& names, std::vector<Shared>& gone);
  // How many folders of the root's chain lead the way of `names` up to the deepest held one
  // (with `whole_way`, up to the first one let go). Under the lock.
  std::size_t Deepest(const Root& root, const std::vector<NameView>& names) const;
  // Takes the folders kept for `folder_path` into `way`, which makes them the latest used; false
  // when none are. Under the lock.
  bool Recall(NameView folder_path, Way& way);
  // Keeps the folders of `way` for `folder_path`, for the threads' next calls there, in place of
  // those used least lately.
  void Remember(NameView folder_path, const Way& way);
  // The innermost root that holds `path`; null when none. Under the lock.
  std::shared_ptr<Root> InnermostRoot(NameView path) const;
  // True when `path` lies below the root.
  bool Below(NameView path, const Root& root) const;
  // Opens the folders `names` from `from` on, each from `way.last()`, into `way`; the holder's
  // call puts each at the end of its root's chain while no other call changed the chain.
  Status Extend(const std::vector<NameView>& names, std::size_t from, FsAction action,
                const std::string& shown, Way& way);
  // Puts `folder`, the folder `name`, at the chain's end, letting go of
  // the shallowest deep one past the bound; what was let go goes to `gone`. Under the lock.
  void Append(Root& root, NameView name, const Shared& folder, std::vector<Shared>& gone);

  FolderOpener<Char>& opener_;
  HeldBounds bounds_;
  mutable Lock mutex_;
  std::vector<std::shared_ptr<Root>> roots_;
  std::vector<Recent> recent_;  // the latest last
  std::thread::id holder_;      // the thread that held the roots last
  std::atomic<std::uint64_t> opened_{0};
};

extern template class HeldFolders<char>;
extern template class HeldFolders<wchar_t>;

}  // namespace zandrel
