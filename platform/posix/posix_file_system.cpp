/*
 * Carries out file operations through an open folder and a name in it where it can, so that the
 * folders of a path are not looked up again. Resolve() turns a path into a Place: below a held
 * root the folder comes from held_, otherwise it is opened for the one call and closed with the
 * Place. OpenSource(), ListFolder() and Query() ask for source roots only and go by the whole path
 * when none holds it. Roots must be held before the calls meant to go through them. System errors
 * are turned into a Status right after the failing call, or saved before a close.
 */
#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>

#include "platform/descriptor_budget.h"
#include "platform/posix/at_path.h"
#include "platform/posix/posix_error.h"
#include "platform/posix/posix_input_file.h"
#include "platform/posix/posix_output_file.h"
#include "platform/posix/stale_temporaries.h"

namespace zandrel {
namespace {

constexpr std::size_t kCopyBuffer = 256 * 1024;

// Copies the rest of `in` to `out`, in the kernel where it can; a failure names the file at fault.
Status CopyContents(int in, int out, const std::string& source, const std::string& destination) {
  for (;;) {
    // The null offsets make both descriptors' own positions advance, so the loop below can take
    // over wherever the kernel stopped. One call moves at most 1 GiB; the loop runs on until the
    // source gives 0.
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n == 0) return Status::Ok();
    if (n > 0) continue;
    if (errno == EINTR) continue;
    // These four say that the kernel cannot copy between such files, which reading and writing
    // still can. Any other error ends the copy.
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
      // The kernel does not say which side failed; ENOSPC, EDQUOT and EFBIG are the destination's.
      const bool on_write = errno == ENOSPC || errno == EDQUOT || errno == EFBIG || errno == EROFS;
      return on_write ? PosixError(FsAction::kWrite, destination, errno)
                      : PosixError(FsAction::kRead, source, errno);
    }
    break;
  }
  std::string buffer(kCopyBuffer, '\0');
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n == 0) return Status::Ok();
    if (n < 0) {
      if (errno == EINTR) continue;
      return PosixError(FsAction::kRead, source, errno);
    }
    if (Status written = WriteAll(out, buffer.data(), static_cast<std::size_t>(n), destination);
        !written.ok()) {
      return written;
    }
  }
}

// A link's own mode is neither a folder nor a regular file and gives kOther; Describe() looks at
// its target separately.
EntryKind KindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  if (S_ISREG(mode)) return EntryKind::kFile;
  return EntryKind::kOther;
}

// The kind and identity of the entry `name` of the open folder `dir`, on `device`.
FolderEntry Describe(int dir, const char* name, unsigned char d_type, ino_t d_ino,
                     std::uint64_t device) {
  // The identity starts as the folder's device with the inode from the listing. It also stands
  // when the stat below fails, with the kind left at kOther.
  FolderEntry entry{name, EntryKind::kOther, {device, d_ino}};
  struct stat st;
  if (d_type == DT_DIR) {
    entry.kind = EntryKind::kFolder;
  } else if (d_type == DT_REG) {
    entry.kind = EntryKind::kFile;
  } else if (d_type == DT_UNKNOWN || d_type == DT_LNK) {
    // A file system may leave the type unknown, so only the entry's own mode can tell a folder, a
    // file or a link.
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return entry;
    entry.kind = KindOfMode(st.st_mode);
    if (S_ISLNK(st.st_mode)) {
      // A link counts as the regular file it leads to; a link to a folder is never followed.
      entry.kind = EntryKind::kOther;
      entry.link = true;
      // This second call follows the link and overwrites `st`. On success the identity becomes the
      // target's, so a file and the links to it compare equal; a dangling link stays kOther with
      // `link` set.
      if (::fstatat(dir, name, &st, 0) == 0 && S_ISREG(st.st_mode)) {
        entry.kind = EntryKind::kFile;
        entry.id = {st.st_dev, st.st_ino};
      }
    }
  }
  return entry;
}

// stat() of a path of any length.
bool StatPath(const std::string& path, struct stat* st) {
  const AtPath at(path);
  return at.ok() && ::fstatat(at.dir(), at.name(), st, 0) == 0;
}

// Takes from the folder `name` just made in `dir` (`path`) the bits beyond `mode` that a
// default ACL of its parent let through; opened without following a link, so that only the
// folder made is changed.
Status NarrowNewFolder(int dir, const char* name, const std::string& path, mode_t mode) {
  struct stat st;
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return PosixError(FsAction::kCreateFolder, path, errno);
  }
  // With `mode` 0750 and a folder made as 0770 the extra bits are 020, and the fchmod below sets
  // 0750. Permission bits the folder lacks are not added, and an entry that is no folder is left
  // alone.
  if (!S_ISDIR(st.st_mode) || (st.st_mode & 0777 & ~mode) == 0) return Status::Ok();
  const int fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return PosixError(FsAction::kCreateFolder, path, errno);
  const int changed = ::fchmod(fd, st.st_mode & 0777 & mode);
  // Saved before close(), which may set errno itself.
  const int error = errno;
  ::close(fd);
  return changed == 0 ? Status::Ok() : PosixError(FsAction::kCreateFolder, path, error);
}

// How many folders the roots keep open: a folder batch holds two roots, the dropped folder read
// and its parent written, so each keeps half of the folders the budget gives, and the outermost
// half of those is never let go for deeper ones.
HeldBounds BoundsOfBudget() {
  const DescriptorBudget budget = BudgetOf(OpenFileLimit(), 1);
  HeldBounds bounds;
  // A budget of 9 held folders gives 4 here and 2 outermost; a budget of 0 or 1 still gives 1,
  // with 0 outermost.
  bounds.max_held = std::max<std::size_t>(budget.held_folders / 2, 1);
  bounds.outermost = bounds.max_held / 2;
  bounds.max_recent = budget.recent_folders;
  return bounds;
}

}  // namespace

// A path's folder, held for one call, and its last component.
class PosixFileSystem::Place {
 public:
  Place() = default;
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  ~Place() {
    if (owned_ >= 0) ::close(owned_);
  }
  int dir() const { return dir_; }
  const char* name() const { return name_; }
  // True when the folder was reached below a held root.
  bool held() const { return way_.below_root(); }

 private:
  friend class PosixFileSystem;
  int dir_ = AT_FDCWD;
  const char* name_ = "";
  // Stays -1 when the folder belongs to a held root, whose descriptor the destructor must not
  // close.
  int owned_ = -1;              // a folder opened for this call only
  HeldFolders<char>::Way way_;  // the folders reached below a root, kept open for this call
};

PosixFileSystem::PosixFileSystem()
    : rules_{'/', CodePageOfLocale(), PATH_MAX - 1}, held_(opener_, BoundsOfBudget()) {
  // The mask can be read only by setting it, so it is put back at once. Construct this object
  // while no other thread creates files, since the mask is the whole process's.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  umask_ = mask & 0777;
}

Status PosixFileSystem::HoldOutputRoot(const std::string& folder) {
  return HoldRoot(folder, false);
}

Status PosixFileSystem::HoldSourceRoot(const std::string& folder) { return HoldRoot(folder, true); }

void PosixFileSystem::ReleaseSourceRoots() { held_.ReleaseSources(); }

void PosixFileSystem::ReleaseOutputRoots() { held_.Release(); }

Status PosixFileSystem::HoldRoot(const std::string& folder, bool source) {
  // A folder that Mark() accepts needs no second descriptor; only otherwise is it opened and
  // handed to Hold().
  if (held_.Mark(folder, source)) return Status::Ok();
  const AtPath at(folder);
  const int fd = at.ok() ? ::openat(at.dir(), at.name(), kFolderHandle) : -1;
  if (fd < 0) return PosixError(FsAction::kCreateFolder, folder, errno);
  held_.Hold(folder, fd, source);
  return Status::Ok();
}

// Success leaves `place` in one of three states: a folder below a root, a folder opened for this
// call, or, with `sources_only` and no root, still unset. Callers that pass `sources_only` must
// therefore test held() before using dir() and name(). The name points into `path`, which must
// outlive `place`.
Status PosixFileSystem::Resolve(const std::string& path, FsAction action, Place& place,
                                bool sources_only) {
  StatusOr<HeldFolders<char>::Way> reached = held_.Reach(path, action, path, sources_only);
  if (!reached) return reached.status();
  place.way_ = std::move(*reached);
  const std::size_t sep = path.rfind('/');
  if (place.held()) {
    // A path ending in '/' has no last name to act on: "a/" has its separator at 1, and 2 >= 2
    // gives EINVAL.
    if (sep + 1 >= path.size()) return PosixError(action, path, EINVAL);
    place.dir_ = static_cast<int>(place.way_.last());
    place.name_ = path.c_str() + sep + 1;
    return Status::Ok();
  }
  if (sources_only) return Status::Ok();  // the caller goes by the path
  // Below no root: the folder as the system finds it, held for this call.
  const std::string folder = sep == std::string::npos ? std::string(".")
                             : sep == 0               ? std::string("/")
                                                      : path.substr(0, sep);
  const AtPath at(folder);
  place.owned_ = at.ok() ? ::openat(at.dir(), at.name(), kFolderHandle) : -1;
  // Without a separator npos + 1 wraps to 0, so "a" passes with the folder "." and only an empty
  // path is refused here.
  if (place.owned_ < 0 || sep + 1 >= path.size()) {
    return PosixError(action, path, place.owned_ < 0 ? errno : EINVAL);
  }
  place.dir_ = place.owned_;
  place.name_ = path.c_str() + (sep == std::string::npos ? 0 : sep + 1);
  return Status::Ok();
}

StatusOr<OpenedFile> PosixFileSystem::OpenSource(const std::string& path) {
  Place place;
  if (Status resolved = Resolve(path, FsAction::kRead, place, true); !resolved.ok()) {
    return resolved;
  }
  if (!place.held()) return OpenRegular(path, O_RDONLY, 0, FsAction::kRead);
  // Below a root a link as the last name is refused by O_NOFOLLOW; the open by path above does not
  // ask for that.
  return OpenRegularAt(place.dir(), place.name(), path, O_RDONLY | O_NOFOLLOW, 0, FsAction::kRead);
}

StatusOr<std::unique_ptr<InputFile>> PosixFileSystem::OpenRead(const std::string& path) {
  StatusOr<OpenedFile> opened = OpenSource(path);
  if (!opened) return opened.status();
  return std::unique_ptr<InputFile>(std::make_unique<PosixInputFile>(*opened, path));
}

StatusOr<std::unique_ptr<OutputFile>> PosixFileSystem::OpenWrite(const std::string& path,
                                                                 unsigned permissions) {
  Place place;
  if (Status resolved = Resolve(path, FsAction::kWrite, place); !resolved.ok()) return resolved;
  StatusOr<std::unique_ptr<PosixOutputFile>> out =
      OpenOutput(place.dir(), place.name(), path, permissions, umask_, nullptr);
  if (!out) return out.status();
  return std::unique_ptr<OutputFile>(std::move(*out));
}

Status PosixFileSystem::Remove(const std::string& path) {
  Place place;
  if (Status resolved = Resolve(path, FsAction::kRemove, place); !resolved.ok()) return resolved;
  // Without AT_REMOVEDIR this does not remove folders, and a link is removed itself, not its
  // target.
  if (::unlinkat(place.dir(), place.name(), 0) == 0) return Status::Ok();
  return PosixError(FsAction::kRemove, path, errno);
}

Status PosixFileSystem::RemoveFolder(const std::string& path) {
  Place place;
  if (Status resolved = Resolve(path, FsAction::kRemove, place); !resolved.ok()) return resolved;
  if (::unlinkat(place.dir(), place.name(), AT_REMOVEDIR) != 0) {
    return PosixError(FsAction::kRemove, path, errno);
  }
  // Done only once the folder is gone; after a failed removal held_ keeps what it knows of it.
  held_.Forget(path, false);
  return Status::Ok();
}

Status PosixFileSystem::CopyFile(const std::string& source, const std::string& destination) {
  // The source is opened first, so a missing or unreadable one fails before any output is made.
  StatusOr<OpenedFile> in = OpenSource(source);
  if (!in) return in.status();
  Status status;
  // Holds no file until OpenOutput() succeeds; it is dereferenced only while `status` is ok.
  StatusOr<std::unique_ptr<PosixOutputFile>> out = Status::Ok();
  {
    // The Place ends with this block, so its folders are not kept open while the contents are
    // copied.
    Place place;
    status = Resolve(destination, FsAction::kWrite, place);
    if (status.ok()) {
      // The copy is asked for with the source's own mode, subject to the mask.
      out = OpenOutput(place.dir(), place.name(), destination, in->st.st_mode, umask_, &in->st);
      status = out.status();
    }
  }
  if (status.ok()) {
    PosixOutputFile& written = **out;
    status = CopyContents(in->fd, written.fd(), source, destination);
    // A source cut short, grown or written to meanwhile gave no copy of itself.
    if (status.ok()) status = CheckUnchanged(in->fd, source, in->st);
    if (status.ok()) {
      status = written.CloseUntold();  // a copy tells nothing of what it made
    } else {
      // A failed copy or a changed source ends here instead of in CloseUntold(), and `status`
      // keeps the first failure.
      written.Abandon();
    }
  }
  ::close(in->fd);
  return status;
}

Status PosixFileSystem::CreateFolder(const std::string& path, unsigned permissions) {
  Place place;
  if (Status resolved = Resolve(path, FsAction::kCreateFolder, place); !resolved.ok()) {
    return resolved;
  }
  const mode_t mode = permissions & 0777;
  if (::mkdirat(place.dir(), place.name(), mode) != 0) {
    return PosixError(FsAction::kCreateFolder, path, errno);
  }
  // The kernel does not apply the umask where the parent has a default ACL, so it is taken off
  // here: 0777 under a mask of 022 may keep no more than 0755.
  return NarrowNewFolder(place.dir(), place.name(), path, mode & ~umask_);
}

Status PosixFileSystem::CreateLink(const std::string& path, const std::string& target) {
  Place place;
  if (Status resolved = Resolve(path, FsAction::kWrite, place); !resolved.ok()) return resolved;
  // The target is stored as given; it is neither resolved nor required to exist.
  if (::symlinkat(target.c_str(), place.dir(), place.name()) == 0) return Status::Ok();
  return PosixError(FsAction::kWrite, path, errno);
}

StatusOr<std::string> PosixFileSystem::ReadLink(const std::string& path) {
  Place place;
  if (Status resolved = Resolve(path, FsAction::kRead, place); !resolved.ok()) return resolved;
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(place.dir(), place.name(), target.data(), target.size());
    if (n < 0) return PosixError(FsAction::kRead, path, errno);
    // readlinkat() cuts a long target without an error, so a full buffer proves nothing: a target
    // of exactly 256 bytes is read again with 512. It adds no terminator either, hence the resize
    // to `n`.
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);  // it may not have fitted
  }
}

StatusOr<std::vector<FolderEntry>> PosixFileSystem::ListFolder(const std::string& path) {
  constexpr int kListed = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  int fd = -1;
  Place place;
  if (const auto root = held_.RootAt(path, true)) {
    // Opening "." gives a descriptor with a read position of its own, so each listing starts at
    // the first entry and the close below leaves the root's handle open.
    fd = ::openat(static_cast<int>(root->handle()), ".", kListed);
  } else if (Status resolved = Resolve(path, FsAction::kList, place, true); !resolved.ok()) {
    return resolved;
  } else if (place.held()) {
    fd = ::openat(place.dir(), place.name(), kListed | O_NOFOLLOW);
    struct stat entry;
    // ENOTDIR also comes for a plain file, so the entry itself is looked at before it is reported
    // as a link.
    if (fd < 0 && (errno == ELOOP || errno == ENOTDIR) &&
        ::fstatat(place.dir(), place.name(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(entry.st_mode)) {
      return LinkRefused(FsAction::kList, path);
    }
  } else {
    const AtPath at(path);
    fd = at.ok() ? ::openat(at.dir(), at.name(), kListed) : -1;
  }
  if (fd < 0) return PosixError(FsAction::kList, path, errno);
  std::vector<FolderEntry> entries;
  struct stat folder;
  const std::uint64_t device = ::fstat(fd, &folder) == 0 ? folder.st_dev : 0;
  // Read with getdents64 straight into a buffer: no DIR stream and its extra calls.
  alignas(struct dirent64) char buffer[64 * 1024];
  int error = 0;
  for (;;) {
    const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      // Records vary in length. The step comes before the `continue` below, or "." would be met
      // forever.
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      entries.push_back(Describe(fd, entry->d_name, entry->d_type, entry->d_ino, device));
    }
  }
  ::close(fd);
  // A listing that broke off is given up whole, so that a caller never takes a part of the folder
  // for all of it.
  if (error != 0) return PosixError(FsAction::kList, path, error);
  // The kernel gives entries in no promised order; sorting by the bytes of the name makes listings
  // repeatable.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

std::optional<PathInfo> PosixFileSystem::Query(const std::string& path) {
  struct stat st;
  Place place;
  if (!Resolve(path, FsAction::kRead, place, true).ok()) return std::nullopt;
  // Below a source root a link is described as itself; elsewhere StatPath() follows it to its
  // target.
  if (place.held()) {
    if (::fstatat(place.dir(), place.name(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return PathInfoOf(st);
  }
  if (!StatPath(path, &st)) return std::nullopt;
  return PathInfoOf(st);
}

std::optional<PathInfo> PosixFileSystem::QueryEntry(const std::string& path) {
  Place place;
  struct stat st;
  // Without `sources_only` a successful Resolve() sets a folder and a name even below no root, so
  // no test of held() is needed and the last name is never followed.
  if (!Resolve(path, FsAction::kRead, place).ok() ||
      ::fstatat(place.dir(), place.name(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return PathInfoOf(st);
}

std::size_t PosixFileSystem::RemoveStaleTemporaries(const std::string& folder) {
  int fd = -1;
  if (const auto root = held_.RootAt(folder, false)) {
    // A duplicate is taken because the descriptor is closed below, while the root's own must stay
    // open. If duplicating fails, the folder is opened by its path instead.
    fd = ::fcntl(static_cast<int>(root->handle()), F_DUPFD_CLOEXEC, 0);
  }
  if (fd < 0) {
    Place place;
    // A folder that cannot be reached or opened counts as nothing removed; the caller cannot tell
    // the two apart.
    if (!Resolve(folder, FsAction::kList, place).ok()) return 0;
    fd = ::openat(place.dir(), place.name(), kFolderHandle | O_NOFOLLOW);
    if (fd < 0) return 0;
  }
  const std::size_t removed = RemoveStaleTemporariesAt(fd, ::geteuid());
  ::close(fd);
  return removed;
}

}  // namespace zandrel
