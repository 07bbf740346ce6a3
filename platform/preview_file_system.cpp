/*
 * Answers calls as if the changes asked for so far had been made, while recording them in memory
 * instead. Queries look first at the planned folders, files and links, then at the deleted paths,
 * and ask the real system last. Removing, copying and linking update those maps and sets at once;
 * a written file enters them when its output is closed. The output does this through a callback
 * into the file system that opened it, so that file system must outlive its outputs. Files,
 * folders and links without a real counterpart draw their identities from one shared counter.
 */
#include "platform/preview_file_system.h"

#include <algorithm>
#include <cstring>

#include "platform/escaped_text.h"
#include "platform/lexical_path.h"
#include "platform/messages.h"

namespace zandrel {
namespace {

// The device half of each made-up identity; next_inode_ supplies the other half, so two planned
// entries don't pass for the same file.
constexpr std::uint64_t kPlannedDevice = ~std::uint64_t{0};

// Stands in for a file being written: keeps the bytes when they will be read back, and hands
// them over when it is closed, or abandoned as a new file (an abandoned replacement changes
// nothing).
class PlannedOutput final : public OutputFile {
 public:
  // With `keep` false the written bytes are dropped at once, and `close` later receives an empty
  // string.
  PlannedOutput(bool keep, bool replaces, std::function<void(std::string)> close)
      : keep_(keep), replaces_(replaces), close_(std::move(close)) {}
  Status Write(std::string_view bytes) override {
    if (keep_) bytes_.append(bytes);
    return Status::Ok();
  }
  Status Close() override {
    close_(std::move(bytes_));
    return Status::Ok();
  }
  void Abandon() override {
    if (!replaces_) close_(std::move(bytes_));
  }
  bool Replaces() const override { return replaces_; }

 private:
  bool keep_;
  bool replaces_;
  std::function<void(std::string)> close_;
  std::string bytes_;
};

// A file of the real system read by reads alone, never in place: a conversion read in place may
// start over into a fresh output, which a preview would tell as changes no run makes.
class ReadOnly final : public InputFile {
 public:
  // Only the calls below are passed on; for anything else the base class answers instead of the
  // real file, which is what keeps reading in place out of reach.
  explicit ReadOnly(std::unique_ptr<InputFile> inner) : inner_(std::move(inner)) {}
  StatusOr<std::size_t> Read(char* buffer, std::size_t size) override {
    return inner_->Read(buffer, size);
  }
  unsigned Permissions() const override { return inner_->Permissions(); }
  std::uint64_t Size() const override { return inner_->Size(); }
  Status Rewind() override { return inner_->Rewind(); }
  Status Check() const override { return inner_->Check(); }

 private:
  std::unique_ptr<InputFile> inner_;
};

// Reads planned bytes from a copy of its own, so planning the same path again, which resets its
// entry, doesn't disturb a reader that is already open.
class MemoryInput final : public InputFile {
 public:
  MemoryInput(std::string bytes, unsigned permissions)
      : bytes_(std::move(bytes)), permissions_(permissions) {}
  StatusOr<std::size_t> Read(char* buffer, std::size_t size) override {
    // pos_ never passes the end, so the subtraction can't wrap. Ten bytes read through a buffer of
    // four come as 4, 4, 2 and then 0, the end that CopyFile() waits for.
    const std::size_t n = std::min(size, bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  unsigned Permissions() const override { return permissions_; }
  Status Rewind() override {
    pos_ = 0;
    return Status::Ok();
  }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  unsigned permissions_;
};

// The reason is fixed text because no system call failed and there is no errno to explain. A code
// not listed here would read as a missing file, so Remove() builds its kSystem status itself.
Status Refused(FsAction action, FsCode code, const std::string& path) {
  const char* reason = "No such file or directory";
  if (code == FsCode::kNotRegularFile) reason = "not a regular file";
  if (code == FsCode::kExists) reason = "File exists";
  if (code == FsCode::kSameFile) reason = "the destination is the source";
  return Status(action, code, path, reason);
}

}  // namespace

// Gives nullopt when the path names no folder part; callers then refuse the change as not found.
std::optional<std::string> PreviewFileSystem::Parent(const std::string& path) const {
  std::string folder = FolderOf(path, Rules());
  if (folder.empty()) return std::nullopt;
  return folder;
}

std::optional<PathInfo> PreviewFileSystem::PlannedAt(const std::string& path) const {
  if (const auto folder = folders_.find(path); folder != folders_.end()) return folder->second;
  if (const auto file = files_.find(path); file != files_.end()) {
    return PathInfo{EntryKind::kFile, file->second.id};
  }
  if (const auto link = links_.find(path); link != links_.end()) {
    // The size is the length of the target text, as lstat tells it for a link. The kind kOther
    // makes CanWrite() refuse to write through it.
    return PathInfo{EntryKind::kOther, link->second.second, link->second.first.size()};
  }
  return std::nullopt;
}

std::optional<PathInfo> PreviewFileSystem::Query(const std::string& path) {
  if (const auto planned = PlannedAt(path)) return planned;
  // Must come after the planned entries: making a folder or link at a deleted path leaves the path
  // in deleted_, and the new entry has to win.
  if (deleted_.count(path)) return std::nullopt;
  return real_.Query(path);
}

std::optional<PathInfo> PreviewFileSystem::QueryEntry(const std::string& path) {
  if (const auto planned = PlannedAt(path)) return planned;
  if (deleted_.count(path)) return std::nullopt;
  return real_.QueryEntry(path);
}

Status PreviewFileSystem::CanWrite(const std::string& path) {
  // A link, even a dangling one, or a special file is never written through.
  if (const auto entry = QueryEntry(path)) {
    if (entry->kind == EntryKind::kFile) return Status::Ok();
    return Refused(FsAction::kWrite, FsCode::kNotRegularFile, path);
  }
  // The folder must be there, reached without a link.
  const auto parent = Parent(path);
  const auto folder = parent ? QueryEntry(*parent) : std::nullopt;
  if (folder && folder->kind == EntryKind::kFolder) return Status::Ok();
  return Refused(FsAction::kWrite, FsCode::kNotFound, path);
}

// Starts a fresh entry for `path`, dropping bytes planned earlier; the caller fills in the
// contents and permissions through the reference.
PreviewFileSystem::Planned& PreviewFileSystem::Plan(const std::string& path) {
  // Asked before deleted_ forgets the path below: a file deleted and then written again is a new
  // file and must not get the old identity back.
  const auto real = deleted_.count(path) ? std::nullopt : real_.Query(path);
  Planned& file = files_[path];
  // A file that exists keeps its identity when it is overwritten.
  file = Planned{};
  file.id = real ? real->id : FileId{kPlannedDevice, next_inode_++};
  deleted_.erase(path);
  return file;
}

StatusOr<std::unique_ptr<InputFile>> PreviewFileSystem::OpenRead(const std::string& path) {
  // The real file is still on disk, so the real system would open it.
  if (deleted_.count(path)) return Refused(FsAction::kRead, FsCode::kNotFound, path);
  const auto file = files_.find(path);
  if (file != files_.end() && read_back_.count(path)) {
    return std::unique_ptr<InputFile>(
        std::make_unique<MemoryInput>(file->second.bytes, file->second.permissions));
  }
  StatusOr<std::unique_ptr<InputFile>> real = real_.OpenRead(path);
  if (!real) return real.status();
  return std::unique_ptr<InputFile>(std::make_unique<ReadOnly>(std::move(*real)));
}

StatusOr<std::unique_ptr<OutputFile>> PreviewFileSystem::OpenWrite(const std::string& path,
                                                                   unsigned permissions) {
  if (Status status = CanWrite(path); !status.ok()) return status;
  // Settled at opening, as it decides what Abandon() does: once CanWrite() has passed, an entry
  // here is a regular file.
  const bool replaces = QueryEntry(path).has_value();
  return std::unique_ptr<OutputFile>(std::make_unique<PlannedOutput>(
      read_back_.count(path) > 0, replaces, [this, path, permissions](std::string bytes) {
        // Reported at closing, not at opening, so lines for changes made while the file was open
        // come before this one.
        plan_(std::string(platform_text::kWouldWrite) + EscapeControlBytes(path));
        Planned& file = Plan(path);
        file.permissions = permissions;
        file.bytes = std::move(bytes);
      }));
}

Status PreviewFileSystem::Remove(const std::string& path) {
  // As unlink: anything but a real folder goes, a link itself included.
  const auto info = QueryEntry(path);
  if (!info) return Refused(FsAction::kRemove, FsCode::kNotFound, path);
  if (info->kind == EntryKind::kFolder && !files_.count(path)) {
    return Status(FsAction::kRemove, FsCode::kSystem, path, "Is a directory");
  }
  plan_(std::string(platform_text::kWouldDelete) + EscapeControlBytes(path));
  files_.erase(path);
  links_.erase(path);
  // Only something really there needs hiding; a file that was merely planned is gone once the maps
  // forget it.
  if (real_.QueryEntry(path)) deleted_.insert(path);
  return Status::Ok();
}

Status PreviewFileSystem::RemoveFolder(const std::string& path) {
  // Only a folder the run would have made goes (the walk removes nothing else).
  const auto folder = folders_.find(path);
  if (folder == folders_.end()) {
    if (!IsFolder(path)) return Refused(FsAction::kRemove, FsCode::kNotFound, path);
  } else {
    folders_.erase(folder);
  }
  plan_(std::string(platform_text::kWouldRemove) + EscapeControlBytes(path));
  return Status::Ok();
}

Status PreviewFileSystem::CopyFile(const std::string& source, const std::string& destination) {
  const auto from = Query(source);
  if (!from) return Refused(FsAction::kRead, FsCode::kNotFound, source);
  if (from->kind != EntryKind::kFile)
    return Refused(FsAction::kRead, FsCode::kNotRegularFile, source);
  // Every refusal and read failure returns before plan_ is called, so a failed copy leaves neither
  // a line nor an entry.
  if (Status status = CanWrite(destination); !status.ok()) return status;
  if (SameFile(source, destination))
    return Refused(FsAction::kWrite, FsCode::kSameFile, destination);
  std::string bytes;
  unsigned permissions = 0644;
  if (read_back_.count(destination)) {
    // Read now: the source may change before the copy is read back.
    auto in = OpenRead(source);
    // Goes through this class's own OpenRead(), so a source that is itself planned and read back
    // gives its planned bytes.
    if (!in) return in.status();
    permissions = (*in)->Permissions();
    char buffer[1 << 16];
    for (;;) {
      StatusOr<std::size_t> n = (*in)->Read(buffer, sizeof buffer);
      if (!n) return n.status();
      if (*n == 0) break;
      bytes.append(buffer, *n);
    }
  }
  plan_(std::string(platform_text::kWouldCopy) + EscapeControlBytes(source) + " -> " +
        EscapeControlBytes(destination));
  Planned& file = Plan(destination);
  file.bytes = std::move(bytes);
  file.permissions = permissions;
  return Status::Ok();
}

Status PreviewFileSystem::CreateFolder(const std::string& path, unsigned permissions) {
  // Reported even when the folder exists: the run attempts it and counts it all the same.
  plan_(std::string(platform_text::kWouldCreate) + EscapeControlBytes(path));
  if (QueryEntry(path)) return Refused(FsAction::kCreateFolder, FsCode::kExists, path);
  const auto parent = Parent(path);
  if (!parent || !IsFolder(*parent))
    return Refused(FsAction::kCreateFolder, FsCode::kNotFound, path);
  // The mask keeps the nine permission bits, so 01755 is recorded as 0755; no umask is applied.
  folders_[path] =
      PathInfo{EntryKind::kFolder, {kPlannedDevice, next_inode_++}, 0, 0, permissions & 0777};
  return Status::Ok();
}

Status PreviewFileSystem::CreateLink(const std::string& path, const std::string& target) {
  if (!MakesLinks()) return FileSystem::CreateLink(path, target);  // the run could make none
  plan_("would link " + path + " -> " + target);
  if (QueryEntry(path)) return Refused(FsAction::kWrite, FsCode::kExists, path);
  // The folder must be there, reached without a link.
  const auto parent = Parent(path);
  const auto folder = parent ? QueryEntry(*parent) : std::nullopt;
  if (!folder || folder->kind != EntryKind::kFolder) {
    return Refused(FsAction::kWrite, FsCode::kNotFound, path);
  }
  // The target is kept as given, for ReadLink() to return and PlannedAt() to measure.
  links_[path] = {target, FileId{kPlannedDevice, next_inode_++}};
  return Status::Ok();
}

StatusOr<std::string> PreviewFileSystem::ReadLink(const std::string& path) {
  if (const auto link = links_.find(path); link != links_.end()) return link->second.first;
  return real_.ReadLink(path);
}

}  // namespace zandrel
