#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

// True for a reparse point that stands for another file or folder (a name surrogate: a symbolic
// link or a junction), as opposed to one that only stores the file elsewhere.
bool IsLinkTag(unsigned long tag);

// Folders held open as roots of outputs, and the folders on the way below them that were checked
// last. Every folder below a root is opened from the one before it, without following a reparse
// point, and kept open without sharing deletion, so that it can be neither renamed nor swapped
// for a link while held.
// Paths are in the extended form of ExtendedPath(). Not thread-safe: the caller locks.
class HeldFolders {
 public:
  // Folders opened for one call only, beyond the ones the cache keeps; closed when it goes.
  class Way {
   public:
    Way() = default;
    Way(const Way&) = delete;
    Way& operator=(const Way&) = delete;
    ~Way();

   private:
    friend class HeldFolders;
    std::vector<void*> handles_;
  };

  // Why the way to a path is refused: a system error, or the folder on the way that is a link.
  struct Refusal {
    unsigned long error = 0;  // 0 when `link` names the folder
    std::wstring link;        // the name of the folder on the way that is a link
  };

  // Windows handles are cheap, and each folder on the way past the cache costs an opening by
  // the whole path at every call, so the cache reaches deeper than trees go.
  static constexpr std::size_t kMaxHeld = 4096;

  // Keeps at most `max_held` folders below a root in the cache; deeper ones are held for the
  // call alone, by its Way.
  explicit HeldFolders(std::size_t max_held = kMaxHeld) : max_held_(max_held) {}
  HeldFolders(const HeldFolders&) = delete;
  HeldFolders& operator=(const HeldFolders&) = delete;
  ~HeldFolders() { Release(); }

  // Holds the folder `folder` (links in its own path followed); 0 or the system's error.
  unsigned long Hold(const std::wstring& folder);
  // Lets go of every folder held.
  void Release();
  // Opens and checks every folder between the innermost root that holds `path` and its last
  // component, reusing those checked last; nullopt when they are all real folders, now held (by
  // the cache or by `way`), or when no root holds `path`.
  std::optional<Refusal> Check(const std::wstring& path, Way& way);
  // The open folder that holds the last component of the path checked last, null when no root
  // held that path or the check failed; valid until the next call.
  void* LastParent() const { return last_parent_; }
  // Creates the folder `name` in LastParent() and holds it as the next folder on the way there;
  // 0 or the system's error.
  unsigned long CreateInLastParent(std::wstring_view name, Way& way);
  // Lets go of the folder `path` and of those below it, so that it can be removed; true when it
  // was a root, which the caller may hold again should the removal fail.
  bool Forget(const std::wstring& path);

 private:
  struct Folder {
    std::wstring name;  // a root's whole path (no trailing '\'), else one component
    void* handle = nullptr;
  };
  // The innermost root that holds `path`, or roots_.size().
  std::size_t RootOf(std::wstring_view path) const;
  // Closes the cached folders from `depth` on.
  void Truncate(std::size_t depth);

  std::size_t max_held_;
  std::vector<Folder> roots_;
  std::size_t chain_root_ = 0;  // the root the cache starts at
  std::vector<Folder> chain_;   // the folders below it checked last, outermost first
  void* last_parent_ = nullptr;
  std::size_t last_depth_ = 0;  // how many folders lie between the root and LastParent()'s entry
};

}  // namespace zandrel
