#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/status.h"

namespace zandrel {

// How paths are spelled on a platform.
struct PathRules {
  char separator = '/';
  CodePage code_page = CodePage::kUtf8;
  std::size_t max_path = 4095;     // longest path accepted, in bytes
  bool names_ignore_case = false;  // names that differ only in ASCII case name one entry
};

// What an enumeration reports an entry to be.
enum class EntryKind {
  kFolder,  // a real folder (never a link to one)
  kFile,    // a regular file, directly or through a symbolic link
  kOther,   // a link to a folder, a dangling link, a FIFO, socket or device: left alone
};

// The identity of a file: equal for every path that names the same file.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

struct FileIdHash {
  std::size_t operator()(const FileId& id) const {
    return std::hash<std::uint64_t>()(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
  }
};

struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::kOther;
  FileId id;  // of what the entry leads to when it is a link to a file
  // Set when the entry cannot be handled at all (a name the code page cannot spell; `name` then
  // shows it as well as it can): a walk reports it as a failure and leaves it out.
  Status refused = Status::Ok();
  bool link = false;  // a symbolic link (a reparse point on Windows), whatever it leads to
};

// What a path names, links followed.
struct PathInfo {
  EntryKind kind = EntryKind::kOther;  // kFolder, kFile (a regular file) or kOther
  FileId id;
  std::uint64_t size = 0;        // of a regular file
  std::int64_t change_time = 0;  // when its contents or attributes last changed (system units)
  unsigned permissions = 0777;   // its read, write and execute bits (0777 where there are none)
};

// What the system copies an open file's bytes from, file to file, without them passing through the
// process (OutputFile::WriteFromFile): its descriptor on POSIX.
struct CopySource {
  std::intptr_t handle = -1;
};

// The bytes of a whole regular file, seen in place in memory, as they were when it was opened.
class MappedFile {
 public:
  virtual ~MappedFile() = default;
  // The file's bytes, valid while this lives. A byte that can no longer be had (the file shrank
  // meanwhile) reads as 0 instead of stopping the program, and Check() then fails.
  virtual std::string_view Bytes() const = 0;
  // The bytes in [begin, end) are not read again soon: their memory may be given back. They stay
  // readable. Safe to call from any thread.
  virtual void Release(std::size_t begin, std::size_t end) {
    (void)begin;
    (void)end;
  }
  // Ok while the bytes are those of the file as it was opened; a kRead failure naming the file
  // once it shrank or was written to since.
  virtual Status Check() const = 0;
  // Where the system copies the file's bytes from; nullopt where it has no such copies.
  virtual std::optional<CopySource> KernelSource() const { return std::nullopt; }
};

// A file open for reading.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to `size` bytes into `buffer`: the count, 0 at the end, or why the read failed.
  virtual StatusOr<std::size_t> Read(char* buffer, std::size_t size) = 0;
  // The read, write and execute bits of the file (set-id and sticky bits are not passed on).
  virtual unsigned Permissions() const = 0;
  // The file's size when it was opened; 0 when unknown.
  virtual std::uint64_t Size() const { return 0; }
  // The whole file in place of Read(), asked before any Read(); null when the system gives no such
  // view, and reading then goes on by Read(). The view may outlive this file.
  virtual std::unique_ptr<MappedFile> Map() { return nullptr; }
  // Makes the next Read() start again at the first byte; a kRead failure when the file cannot be
  // read again (the default).
  virtual Status Rewind();
  // Ok while the file is as it was opened; a kRead failure naming it, worded as MappedFile's,
  // once its end came before its size at opening, or its size or times changed since. Asked once
  // the reading ended. A file that cannot change meanwhile answers Ok.
  virtual Status Check() const { return Status::Ok(); }
  // Where the system copies the file's bytes from, at offsets of their own that move no Read();
  // nullopt where it has no such copies.
  virtual std::optional<CopySource> KernelSource() const { return std::nullopt; }
};

// A file open for writing. Writes may be buffered; Close() flushes them. A file that existed is
// replaced whole: the bytes go to a temporary beside it that Close() renames over it.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Appends `bytes`; once anything failed to reach the file, every later call reports it.
  virtual Status Write(std::string_view bytes) = 0;
  // Appends every range in order, as a Write of each would; a system that can writes them in one
  // call, straight from where they are.
  virtual Status WriteRanges(std::span<const std::string_view> ranges) {
    for (const std::string_view bytes : ranges) {
      if (Status written = Write(bytes); !written.ok()) return written;
    }
    return Status::Ok();
  }
  // Appends `bytes`, which are those of the file `source` from `offset` on, as Write(bytes) does;
  // a system that can copies them from file to file itself, and writes from `bytes` what it did
  // not copy (all of them when the copy is refused, or when they are few and writes are buffered).
  virtual Status WriteFromFile(std::string_view bytes, const CopySource& source,
                               std::uint64_t offset) {
    (void)source;
    (void)offset;
    return Write(bytes);
  }
  // The file will likely come to about `size` bytes: a system may set room aside for them at once,
  // which makes a large file quicker to write. Room not written is given back by Close() and
  // Abandon(). Called before any write, at most once.
  virtual void Reserve(std::uint64_t size) { (void)size; }
  // Flushes and closes, then puts a replacing file in place of the old one; the first failure of
  // any write, the close or the rename (on a failure the old file stays). Called at most once.
  virtual Status Close() = 0;
  // Gives up the file instead of Close(): a replacing file's temporary is removed, so the old file
  // stays as it was; a new file is closed as far as it was written. Called at most once.
  virtual void Abandon() { (void)Close(); }
  // True when the file existed before and is being replaced.
  virtual bool Replaces() const { return false; }
  // A new file that Close() put in place: what QueryEntry would answer for it then, as the
  // system told it before the close; nullopt otherwise (a file replaced, a failure) or where
  // the output does not tell.
  virtual std::optional<PathInfo> Made() const { return std::nullopt; }
};

// The file operations the core needs of the system. Every failure names its action, its path
// and the system's reason.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual PathRules Rules() const = 0;
  // Opens a regular file for reading; kNotRegularFile for anything else.
  virtual StatusOr<std::unique_ptr<InputFile>> OpenRead(const std::string& path) = 0;
  // Opens a regular file for writing, with `permissions`: a new one is created (nothing else may
  // appear there meanwhile); an existing one is replaced whole at Close(). A link (even a dangling
  // one), a folder, FIFO, socket or device there is refused with kNotRegularFile, never opened.
  virtual StatusOr<std::unique_ptr<OutputFile>> OpenWrite(const std::string& path,
                                                          unsigned permissions) = 0;
  // Deletes a file.
  virtual Status Remove(const std::string& path) = 0;
  // Deletes an empty folder.
  virtual Status RemoveFolder(const std::string& path) = 0;
  // Copies a regular file to `destination`, by OpenWrite's rules (an existing one replaced whole,
  // a link or special file refused); refuses with kSameFile when both name the same file and
  // kNotRegularFile when the source is no regular file. A failure on the source is a kRead
  // status, one on the destination a kWrite status.
  virtual Status CopyFile(const std::string& source, const std::string& destination) = 0;
  // Creates one folder whose parent exists, never more open than `permissions` less the umask at
  // any moment; kExists, changing nothing, when something is there.
  virtual Status CreateFolder(const std::string& path, unsigned permissions = 0777) = 0;
  // True when CreateLink can make symbolic links here.
  virtual bool MakesLinks() const { return false; }
  // Makes a symbolic link at `path` whose target text is `target` (taken as it is: it may
  // dangle), reached as OpenWrite reaches its path; kExists, changing nothing, when something is
  // there. Fails where MakesLinks() is false.
  virtual Status CreateLink(const std::string& path, const std::string& target);
  // The target text of the symbolic link at `path`, which is never followed.
  virtual StatusOr<std::string> ReadLink(const std::string& path);
  // Every entry of the folder but "." and "..", sorted by name in byte order, read whole before
  // this returns.
  virtual StatusOr<std::vector<FolderEntry>> ListFolder(const std::string& path) = 0;
  // What `path` names; nullopt when nothing is there or it cannot be queried.
  virtual std::optional<PathInfo> Query(const std::string& path) = 0;
  // What `path` itself is, a link not followed (a link, even a dangling one, is kOther).
  virtual std::optional<PathInfo> QueryEntry(const std::string& path) = 0;

  // Takes the folder `folder` (links in its own path followed: it is what the user named) as a
  // root of outputs: until ReleaseOutputRoots(), every path below it that is written, copied to,
  // created, removed or queried by QueryEntry is reached from the held folder one component at a
  // time, never through a link, so a component swapped for a link fails the call instead of
  // redirecting it. A system that cannot hold folders answers ok and changes nothing.
  virtual Status HoldOutputRoot(const std::string& folder) {
    (void)folder;
    return Status::Ok();
  }
  // Lets go of every root held, sources' too.
  virtual void ReleaseOutputRoots() {}
  // Removes from `folder` the temporaries of this program that a writer killed before Close()
  // left there: named as its own, a regular file of the user, never a link, and no running
  // writer; the count removed. A folder that cannot be listed, and a system that leaves no
  // such temporaries, remove none.
  virtual std::size_t RemoveStaleTemporaries(const std::string& folder) {
    (void)folder;
    return 0;
  }
  // Takes the folder `folder` (links in its own path followed) as a root of sources: as
  // HoldOutputRoot does, and besides, every path below it that is read, copied from, listed or
  // queried (by Query too) is reached from the held folder without following any link, its last
  // component's neither, so that nothing outside the folder is read through it. A system that
  // cannot hold folders answers ok and changes nothing.
  virtual Status HoldSourceRoot(const std::string& folder) {
    (void)folder;
    return Status::Ok();
  }
  // Lets go of the roots held as sources only; one also held for outputs stays held for them.
  virtual void ReleaseSourceRoots() {}

  // Replaces the file at `path` by `bytes` atomically, or leaves it as it was: the missing folders
  // on the way are made, then a new file is written beside it and put in its place; an existing
  // file keeps its permission bits, a new one is the user's only (0600). This one goes through
  // CreateFolder and OpenWrite (whose Close() renames the temporary over the file); a system's own
  // also makes the bytes durable before the rename and replaces the file a link leads to.
  virtual Status ReplaceWhole(const std::string& path, std::string_view bytes);

  // The whole contents of the regular file at `path` (links followed), read through OpenRead; a
  // file of more than `limit` bytes fails as too large.
  StatusOr<std::string> ReadWhole(const std::string& path,
                                  std::size_t limit = static_cast<std::size_t>(-1));

  // True when `path` names an existing folder (Query's answer); a failed query is false.
  bool IsFolder(const std::string& path) {
    const std::optional<PathInfo> info = Query(path);
    return info && info->kind == EntryKind::kFolder;
  }
  // True when both paths name the same file: by identity when `b` exists, by equal paths otherwise.
  bool SameFile(const std::string& a, const std::string& b) {
    const std::optional<PathInfo> ia = Query(a), ib = Query(b);
    return ia && ib ? ia->id == ib->id : a == b;
  }
};

}  // namespace zandrel
