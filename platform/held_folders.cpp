/*
 * Reaches a path below a held root by opening one folder from the handle of the one above, and
 * keeps a bounded number of handles for later calls. Reach reuses open folders under the lock;
 * Extend opens the rest with the lock free and retakes it to record them. holder_, set by Hold and
 * Mark, names the thread whose calls extend the chains, while other threads share recent_. A Way
 * carries its root's generation, which shows whether the chain was changed meanwhile. Folders let
 * go pass to locals declared before the lock guard, so their handles close after the unlock.
 */
#include "platform/held_folders.h"

#include <algorithm>
#include <utility>

namespace zandrel {
namespace {

// `path` without the separators at its end, so that the root "/" is held as "".
template <typename Char>
std::size_t LengthOf(std::basic_string_view<Char> path, Char separator) {
  std::size_t length = path.size();
  while (length > 0 && path[length - 1] == separator) --length;
  return length;
}

}  // namespace

template <typename Char>
bool HeldFolders<Char>::Below(NameView path, const Root& root) const {
  const std::size_t n = root.length;
  // At least one character must follow the separator, so a root does not lie below itself. For the
  // root "/a" (n = 2), "/a/b" passes, "/a/" is too short and "/abc" has no separator at index 2.
  return path.size() > n + 1 && path[n] == opener_.Separator() &&
         opener_.SameName(path.substr(0, n), NameView(root.path).substr(0, n));
}

template <typename Char>
auto HeldFolders<Char>::InnermostRoot(NameView path) const -> std::shared_ptr<Root> {
  std::shared_ptr<Root> best;
  for (const std::shared_ptr<Root>& root : roots_) {
    // Roots may be nested and the longest wins: with "/a" and "/a/b" held, "/a/b/c" belongs to
    // "/a/b".
    if (Below(path, *root) && (!best || root->length > best->length)) best = root;
  }
  return best;
}

template <typename Char>
bool HeldFolders<Char>::Mark(NameView path, bool source) {
  const NameView held = path.substr(0, LengthOf(path, opener_.Separator()));
  const std::lock_guard<Lock> lock(mutex_);
  for (const std::shared_ptr<Root>& root : roots_) {
    if (!opener_.SameName(held, NameView(root->path).substr(0, root->length))) continue;
    (source ? root->source : root->output) = true;
    holder_ = std::this_thread::get_id();
    return true;
  }
  return false;
}

template <typename Char>
void HeldFolders<Char>::Hold(NameView path, FolderHandle handle, bool source,
                             std::optional<std::uint64_t> volume) {
  auto folder = std::make_shared<const Folder>(opener_, handle);
  if (Mark(path, source)) return;  // `folder` closes the second handle
  auto root = std::make_shared<Root>();
  root->path = Name(path);
  root->length = LengthOf(path, opener_.Separator());
  root->folder = std::move(folder);
  root->output = !source;
  root->source = source;
  root->volume = volume;
  const std::lock_guard<Lock> lock(mutex_);
  roots_.push_back(std::move(root));
  holder_ = std::this_thread::get_id();
}

template <typename Char>
void HeldFolders<Char>::Release() {
  std::vector<std::shared_ptr<Root>> roots;
  std::vector<Recent> recent;
  const std::lock_guard<Lock> lock(mutex_);
  for (const std::shared_ptr<Root>& root : roots_) ++root->generation;  // no call extends it now
  roots.swap(roots_);
  recent.swap(recent_);  // a folder still in use by a call closes when that call ends
}

template <typename Char>
void HeldFolders<Char>::ReleaseSources() {
  std::vector<std::shared_ptr<Root>> gone;
  std::vector<Recent> recent;
  const std::lock_guard<Lock> lock(mutex_);
  for (std::shared_ptr<Root>& root : roots_) {
    if (root->output) {
      root->source = false;
    } else {
      ++root->generation;
      gone.push_back(std::move(root));
    }
  }
  // Moving a shared_ptr out of the list left null there, which marks the roots to drop.
  std::erase(roots_, nullptr);
  recent.swap(recent_);  // a folder of a root let go may be among them
}

template <typename Char>
void HeldFolders<Char>::Append(Root& root, NameView name, const Shared& folder,
                               std::vector<Shared>& gone) {
  const std::size_t top = bounds_.outermost;
  std::vector<Link>& chain = root.chain;
  chain.push_back({Name(name), folder});
  const std::size_t depth = chain.size() - 1;
  // With max_held 3 and outermost 1, the first folder sets window to 1 and the next two fill the
  // deep places. A fourth gives 4 - 1 = 3 > 2, so chain[1] lets go and window becomes 2. The
  // emptied link keeps its name, so Matching can still walk past it. When outermost equals
  // max_held, a folder past the bound is let go as soon as it is added.
  if (depth < top) {
    root.window = depth + 1;  // the deep folders held begin past the outermost ones
  } else if (depth + 1 - root.window > bounds_.max_held - top) {
    gone.push_back(std::move(chain[root.window++].folder));  // the shallowest deep one lets go
  }
}

template <typename Char>
auto HeldFolders<Char>::NamesBelow(const Root& root, NameView path, std::size_t last) const
    -> std::vector<NameView> {
  std::vector<NameView> names;
  // With the root "/r" (length 2) and the path "/r/a//b/f", `last` is 7 and the names are "a" and
  // "b". A path directly in the root gives none. The names are views into `path`, which must
  // outlive them.
  for (std::size_t pos = root.length + 1; pos < last;) {
    std::size_t end = path.find(opener_.Separator(), pos);
    if (end == NameView::npos || end > last) end = last;
    if (end > pos) names.push_back(path.substr(pos, end - pos));  // an empty one names nothing
    pos = end + 1;
  }
  return names;
}

template <typename Char>
std::size_t HeldFolders<Char>::Matching(const Root& root, const std::vector<NameView>& names) {
  std::size_t match = 0;
  // Names must be equal to the character here, unlike root paths, which go through SameName. A
  // name spelled otherwise ends the match, and its folder is opened again.
  while (match < root.chain.size() && match < names.size() &&
         root.chain[match].name == names[match]) {
    ++match;
  }
  return match;
}

template <typename Char>
std::size_t HeldFolders<Char>::Trim(Root& root, const std::vector<NameView>& names,
                                    std::vector<Shared>& gone) {
  std::vector<Link>& chain = root.chain;
  const std::size_t match = Matching(root, names);
  const std::size_t top = bounds_.outermost;
  // The chain keeps the folders that lead here: deeper ones on another way are let go, and so
  // are those past the last one needed when that one was let go already.
  const bool held = match <= top || match > root.window;
  // Say outermost is 1, window is 3 and the chain is a, b, c, d, e. The way a, b, c matches 3
  // links, but c was let go, so d and e go too, window reaches the chain's end and the chain falls
  // back to a; the result is 1. The way a, b, c, d matches 4, d is held, and the chain stays
  // whole, e included.
  if (match < chain.size() && (match < names.size() || !held)) {
    for (std::size_t i = match; i < chain.size(); ++i) gone.push_back(chain[i].folder);
    chain.resize(match);
  }
  root.window = std::min(root.window, chain.size());
  if (chain.size() > top && root.window == chain.size()) {
    // No deep folder is held any more: the way is opened from the outermost.
    for (std::size_t i = top; i < chain.size(); ++i) gone.push_back(chain[i].folder);
    chain.resize(top);
    root.window = top;
  }
  // Raised even when nothing was cut, so that a Way from an earlier call can no longer add its
  // folders to this chain.
  ++root.generation;
  return std::min(match, chain.size());
}

template <typename Char>
std::size_t HeldFolders<Char>::Deepest(const Root& root, const std::vector<NameView>& names) const {
  const std::size_t match = Matching(root, names);
  std::size_t from = 0;
  // Without whole_way, links let go are stepped over, since the deepest held folder is enough to
  // go on from. With it, the first gap ends the walk, because the call must hold every folder
  // above. 0 means starting at the root's folder.
  for (std::size_t i = 0; i < match && (root.chain[i].folder || !bounds_.whole_way); ++i) {
    if (root.chain[i].folder) from = i + 1;
  }
  return from;
}

template <typename Char>
bool HeldFolders<Char>::Recall(NameView folder_path, Way& way) {
  for (auto recent = recent_.rbegin(); recent != recent_.rend(); ++recent) {
    if (recent->path == folder_path) {
      // The folders are shared, so they stay open for this call even if the entry is dropped.
      // recent.base() - 1 below is the forward iterator to this same entry.
      way.folders_ = recent->folders;
      // The folder used last goes last, so that the workers' folders in use stay.
      std::rotate(recent.base() - 1, recent.base(), recent_.end());
      return true;
    }
  }
  return false;
}

template <typename Char>
void HeldFolders<Char>::Remember(NameView folder_path, const Way& way) {
  if (bounds_.max_recent == 0) return;
  std::vector<Shared> gone;  // let go once the lock is
  const std::lock_guard<Lock> lock(mutex_);
  // Two threads that missed one folder at once keep it once.
  const auto same = std::find_if(recent_.begin(), recent_.end(),
                                 [&](const Recent& recent) { return recent.path == folder_path; });
  if (same != recent_.end()) {
    gone.swap(same->folders);
    recent_.erase(same);
  } else if (recent_.size() >= bounds_.max_recent) {
    gone.swap(recent_.front().folders);
    recent_.erase(recent_.begin());
  }
  recent_.push_back({Name(folder_path), way.folders_});
}

template <typename Char>
auto HeldFolders<Char>::Reach(NameView path, FsAction action, const std::string& shown,
                              bool sources_only) -> StatusOr<Way> {
  const NameView folder_path = path.substr(0, path.rfind(opener_.Separator()));
  Way way;
  std::vector<NameView> names;
  std::vector<Shared> gone;  // let go once the lock is
  {
    const std::lock_guard<Lock> lock(mutex_);
    way.root_ = InnermostRoot(path);
    // The innermost root alone decides: an outer root of sources is not tried in place of one held
    // for outputs only.
    if (way.root_ && sources_only && !way.root_->source) way.root_.reset();
    if (!way.root_) return way;
    Root& root = *way.root_;
    way.source_ = root.source;
    way.volume_ = root.volume;
    way.owner_ = std::this_thread::get_id() == holder_;
    // A recalled way leaves depth_ and generation_ at 0. It has nothing left to open, and Create
    // returns before reading them for a way without owner_.
    if (!way.owner_ && Recall(folder_path, way)) return way;
    names = NamesBelow(root, path, folder_path.size());
    // Another thread than the holder's starts from the deepest folder of the chain that leads
    // where it goes, and leaves the chain as it is.
    way.depth_ = way.owner_ ? Trim(root, names, gone) : Deepest(root, names);
    way.generation_ = root.generation;
    way.folders_.push_back(root.folder);
    for (std::size_t i = 0; i < way.depth_; ++i) {
      // Trim and Deepest both end on a held folder or on the root, so the last folder pushed is
      // not null, as last() requires. At depth 2 without whole_way, the root and chain[1] are
      // pushed and the erase below leaves chain[1].
      if (bounds_.whole_way || i + 1 == way.depth_) way.folders_.push_back(root.chain[i].folder);
    }
    if (!bounds_.whole_way) way.folders_.erase(way.folders_.begin(), way.folders_.end() - 1);
  }
  if (Status reached = Extend(names, way.depth_, action, shown, way); !reached.ok()) {
    return reached;
  }
  if (!way.owner_) Remember(folder_path, way);
  return way;
}

template <typename Char>
Status HeldFolders<Char>::Extend(const std::vector<NameView>& names, std::size_t from,
                                 FsAction action, const std::string& shown, Way& way) {
  for (std::size_t depth = from; depth < names.size(); ++depth) {
    StatusOr<FolderHandle> opened =
        opener_.OpenBelow(way.last(), names[depth], false, action, shown);
    if (!opened) return opened.status();
    opened_.fetch_add(1, std::memory_order_relaxed);
    auto folder = std::make_shared<const Folder>(opener_, *opened);
    if (!bounds_.whole_way) way.folders_.clear();  // the one before closes unless held
    way.folders_.push_back(folder);
    way.depth_ = depth + 1;
    if (!way.owner_) continue;
    std::vector<Shared> gone;
    const std::lock_guard<Lock> lock(mutex_);
    // way.root_ keeps this record alive even if Release dropped the root meanwhile. Once a changed
    // generation keeps one folder out of the chain, the deeper ones stay out too.
    Root& root = *way.root_;
    // The chain goes on from this call's folders while no other call changed it.
    if (root.generation == way.generation_ && root.chain.size() == depth) {
      Append(root, names[depth], folder, gone);
    }
  }
  return Status::Ok();
}

template <typename Char>
Status HeldFolders<Char>::Create(const Way& way, NameView name, FsAction action,
                                 const std::string& shown) {
  StatusOr<FolderHandle> made = opener_.OpenBelow(way.last(), name, true, action, shown);
  if (!made) return made.status();
  opened_.fetch_add(1, std::memory_order_relaxed);
  auto folder = std::make_shared<const Folder>(opener_, *made);
  if (!way.owner_ || !way.root_) return Status::Ok();
  std::vector<Shared> gone;
  const std::lock_guard<Lock> lock(mutex_);
  Root& root = *way.root_;
  std::vector<Link>& chain = root.chain;
  const std::size_t depth = way.depth_;
  // The way's last folder must be the very one open in the chain at that depth. Pointers are
  // compared, so a link that was let go, being null, does not match. At depth 0 the parent is the
  // root's folder.
  const bool leads_here =
      chain.size() >= depth && (depth == 0 || chain[depth - 1].folder == way.folders_.back());
  if (root.generation != way.generation_ || !leads_here) return Status::Ok();
  // Trim leaves deeper folders in the chain when a way ends inside it; they make room for the new
  // one. The way keeps its old generation, so another Create on it leaves the chain alone.
  if (chain.size() > depth) {
    for (std::size_t i = depth; i < chain.size(); ++i) gone.push_back(chain[i].folder);
    chain.resize(depth);
    root.window = std::min(root.window, depth);
    ++root.generation;
  }
  Append(root, name, folder, gone);
  return Status::Ok();
}

template <typename Char>
auto HeldFolders<Char>::HeldAt(NameView path) const -> Shared {
  const Char separator = opener_.Separator();
  const std::lock_guard<Lock> lock(mutex_);
  const std::shared_ptr<Root> root = InnermostRoot(path);
  if (!root) return nullptr;
  std::size_t depth = 0;
  // Unlike NamesBelow, this walk takes in the last component; empty names from trailing separators
  // are skipped.
  for (std::size_t pos = root->length + 1; pos <= path.size();) {
    std::size_t end = path.find(separator, pos);
    if (end == NameView::npos) end = path.size();
    if (end > pos) {
      if (depth >= root->chain.size() || root->chain[depth].name != path.substr(pos, end - pos)) {
        return nullptr;
      }
      ++depth;
    }
    pos = end + 1;
  }
  return depth == 0 ? nullptr : root->chain[depth - 1].folder;
}

template <typename Char>
auto HeldFolders<Char>::RootAt(NameView path, bool source) const -> Shared {
  const NameView held = path.substr(0, LengthOf(path, opener_.Separator()));
  const std::lock_guard<Lock> lock(mutex_);
  for (const std::shared_ptr<Root>& root : roots_) {
    if ((!source || root->source) &&
        opener_.SameName(held, NameView(root->path).substr(0, root->length))) {
      return root->folder;
    }
  }
  return nullptr;
}

template <typename Char>
bool HeldFolders<Char>::Forget(NameView path, bool roots) {
  const Char separator = opener_.Separator();
  const NameView gone_path = path.substr(0, LengthOf(path, separator));
  std::vector<Shared> gone;
  std::vector<std::shared_ptr<Root>> gone_roots;
  std::vector<Recent> gone_recent;
  bool was_root = false;
  const std::lock_guard<Lock> lock(mutex_);
  const auto at_or_below = [&](NameView held) {
    // The separator test keeps "/a/bc" from counting as below "/a/b".
    return held.size() >= gone_path.size() &&
           opener_.SameName(held.substr(0, gone_path.size()), gone_path) &&
           (held.size() == gone_path.size() || held[gone_path.size()] == separator);
  };
  for (Recent& recent : recent_) {
    if (at_or_below(recent.path)) gone_recent.push_back(std::move(recent));
  }
  // An entry is stored with at least one folder, so an empty list marks one moved out above.
  std::erase_if(recent_, [](const Recent& recent) { return recent.folders.empty(); });
  for (std::shared_ptr<Root>& root : roots_) {
    if (roots && opener_.SameName(gone_path, NameView(root->path).substr(0, root->length))) {
      ++root->generation;
      gone_roots.push_back(std::move(root));
      was_root = true;
      continue;
    }
    if (!Below(gone_path, *root)) continue;
    Name held(NameView(root->path).substr(0, root->length));
    // Rebuilds the path of one link after another until it names the folder. With the root "/r"
    // and the chain a, b, c, forgetting "/r/a/b" stops at depth 1: b and c are let go, a stays.
    for (std::size_t depth = 0; depth < root->chain.size() && held.size() < gone_path.size();
         ++depth) {
      held += separator;
      held += root->chain[depth].name;
      if (!opener_.SameName(held, gone_path)) continue;
      for (std::size_t i = depth; i < root->chain.size(); ++i) {
        gone.push_back(root->chain[i].folder);
      }
      root->chain.resize(depth);
      root->window = std::min(root->window, depth);
      // Keeps an owner's call still under way from adding folders below the one let go.
      ++root->generation;
      break;
    }
  }
  std::erase(roots_, nullptr);
  return was_root;
}

template class HeldFolders<char>;
template class HeldFolders<wchar_t>;

}  // namespace zandrel
