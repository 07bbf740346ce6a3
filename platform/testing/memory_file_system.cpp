#include "platform/testing/memory_file_system.h"

#include <cerrno>
#include <cstring>

#include "platform/messages.h"
#include "platform/testing/faulty_file_system.h"

namespace zandrel {
namespace {

using Content = MemoryFileSystem::Content;

Status Failure(FsAction action, FsCode code, const std::string& path, int error) {
  return Status(action, code, path, error == ENOENT ? NotFoundReason() : std::strerror(error));
}

// The bytes of a file's content as they are; it fails its check once their size is no longer
// what it was when the view was made.
class MemoryView final : public MappedFile {
 public:
  // size_ is read from the member content_, so it has to stay declared after it: members are set
  // up in order of declaration.
  MemoryView(std::string path, std::shared_ptr<const Content> content)
      : path_(std::move(path)), content_(std::move(content)), size_(content_->bytes.size()) {}
  std::string_view Bytes() const override { return content_->bytes; }
  Status Check() const override {
    if (content_->bytes.size() == size_) return Status::Ok();
    return Status(FsAction::kRead, FsCode::kSystem, path_,
                  std::string(platform_text::kChangedWhileRead));
  }

 private:
  std::string path_;
  std::shared_ptr<const Content> content_;
  std::size_t size_;
};

class MemoryInput final : public InputFile {
 public:
  MemoryInput(MemoryFileSystem& fs, std::string path, std::shared_ptr<const Content> content,
              unsigned permissions)
      : fs_(fs),
        path_(std::move(path)),
        content_(std::move(content)),
        permissions_(permissions),
        generation_(content_->generation) {}
  StatusOr<std::size_t> Read(char* buffer, std::size_t size) override {
    fs_.NoteRead(size);
    const MemoryFileOptions& options = fs_.options();
    if (pos_ >= options.readable)
      return Status(FsAction::kRead, FsCode::kSystem, path_, InjectedReason());
    const std::size_t left = content_->bytes.size() - std::min(pos_, content_->bytes.size());
    std::size_t n = std::min({size, left, options.readable - pos_});
    if (!options.read_pieces.empty()) {
      const std::size_t piece = options.read_pieces[reads_++ % options.read_pieces.size()];
      if (piece != 0) n = std::min(n, piece);
    }
    if (n > 0) std::memcpy(buffer, content_->bytes.data() + pos_, n);
    pos_ += n;
    return n;
  }
  unsigned Permissions() const override { return permissions_; }
  std::uint64_t Size() const override { return content_->size; }
  // A file rewritten since it was opened has changed, whatever its size.
  Status Check() const override {
    if (content_->generation == generation_) return Status::Ok();
    return Status(FsAction::kRead, FsCode::kSystem, path_,
                  std::string(platform_text::kChangedWhileRead));
  }
  std::unique_ptr<MappedFile> Map() override {
    // As on a disk, an empty file gives no view.
    if (!fs_.options().map_files || content_->bytes.empty()) return nullptr;
    return std::make_unique<MemoryView>(path_, content_);
  }
  Status Rewind() override {
    pos_ = 0;
    return Status::Ok();
  }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  std::shared_ptr<const Content> content_;
  unsigned permissions_;
  std::uint64_t generation_;  // the content's at opening
  std::size_t pos_ = 0;
  std::size_t reads_ = 0;
};

// A new file is written in place; a replacing one into its own content, installed by Close().
class MemoryOutput final : public OutputFile {
 public:
  MemoryOutput(MemoryFileSystem& fs, std::string path, std::shared_ptr<Content> content,
               bool replaces, unsigned permissions)
      : fs_(fs),
        path_(std::move(path)),
        content_(std::move(content)),
        replaces_(replaces),
        permissions_(permissions) {}
  Status Write(std::string_view bytes) override {
    // Counted even when the bytes are dropped, so Query() and Size() still report the length.
    content_->size += bytes.size();
    if (fs_.options().keep_written) content_->bytes.append(bytes);
    return Status::Ok();
  }
  Status Close() override {
    // For a new file the node already points at content_, so there is nothing to install.
    return replaces_ ? fs_.Install(path_, content_, permissions_) : Status::Ok();
  }
  void Abandon() override {}
  bool Replaces() const override { return replaces_; }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  std::shared_ptr<Content> content_;
  bool replaces_;
  unsigned permissions_;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem(PathRules rules, MemoryFileOptions options)
    : rules_(rules), options_(std::move(options)) {
  // The top folder must be there from the start: PutFolder() ends its recursion at it, and
  // ParentIsFolder() needs it for top-level names.
  nodes_[""].kind = EntryKind::kFolder;
}

std::string MemoryFileSystem::Key(const std::string& path) const {
  // With "/" as separator, "/a//" becomes "/a"; the size test leaves a lone "/" as it is.
  std::string key = path;
  while (key.size() > 1 && EndsWithChar(key, rules_.separator, rules_.code_page)) key.pop_back();
  return key;
}

std::string MemoryFileSystem::ParentOf(const std::string& key) const {
  const std::size_t at = FindLastChar(key, rules_.separator, rules_.code_page);
  // With "/" as separator, "/a/b" gives "/a", while "/a" and "a" both give "", the top folder.
  return at == std::string::npos ? std::string() : key.substr(0, at);
}

const MemoryFileSystem::Node* MemoryFileSystem::Find(const std::string& path) const {
  const auto it = nodes_.find(Key(path));
  return it == nodes_.end() ? nullptr : &it->second;
}

bool MemoryFileSystem::ParentIsFolder(const std::string& key) const {
  const Node* parent = Find(ParentOf(key));
  return parent != nullptr && parent->kind == EntryKind::kFolder;
}

MemoryFileSystem::Node& MemoryFileSystem::Make(const std::string& key, EntryKind kind,
                                               unsigned permissions) {
  // A node already under the key is reset in place: it gets a new inode and, for a file, a new
  // empty Content, while files open on the old Content keep that one.
  Node& node = nodes_[key];
  node.kind = kind;
  node.inode = next_inode_++;
  node.permissions = permissions;
  node.content = kind == EntryKind::kFile ? std::make_shared<Content>() : nullptr;
  node.change_time = ++clock_;
  return node;
}

void MemoryFileSystem::PutFolder(const std::string& path) {
  const std::string key = Key(path);
  if (nodes_.count(key) != 0) return;
  PutFolder(ParentOf(key));
  Make(key, EntryKind::kFolder, 0755);
}

void MemoryFileSystem::Put(const std::string& path, std::string bytes, unsigned permissions) {
  const std::string key = Key(path);
  PutFolder(ParentOf(key));
  Node& node = Make(key, EntryKind::kFile, permissions);
  node.content->size = bytes.size();
  node.content->bytes = std::move(bytes);
}

bool MemoryFileSystem::Rewrite(const std::string& path, std::string bytes) {
  const auto it = nodes_.find(Key(path));
  if (it == nodes_.end() || it->second.kind != EntryKind::kFile) return false;
  Content& content = *it->second.content;
  content.size = bytes.size();
  content.bytes = std::move(bytes);
  ++content.generation;
  it->second.change_time = ++clock_;
  return true;
}

std::optional<std::string> MemoryFileSystem::Contents(const std::string& path) const {
  const Node* node = Find(path);
  if (node == nullptr || node->kind != EntryKind::kFile) return std::nullopt;
  return node->content->bytes;
}

Status MemoryFileSystem::Install(const std::string& path, std::shared_ptr<Content> content,
                                 unsigned permissions) {
  const std::string key = Key(path);
  auto it = nodes_.find(key);
  if (it != nodes_.end() && it->second.kind != EntryKind::kFile) {
    return Failure(FsAction::kWrite, FsCode::kNotRegularFile, path, EISDIR);
  }
  // OpenWrite() saw a file here, but it and its folder may have been removed before Close().
  if (it == nodes_.end() && !ParentIsFolder(key)) {
    return Failure(FsAction::kWrite, FsCode::kNotFound, path, ENOENT);
  }
  // A replaced file keeps its inode, and so its FileId; a missing one gets a new inode from
  // Make().
  Node& node = it != nodes_.end() ? it->second : Make(key, EntryKind::kFile, permissions);
  node.content = std::move(content);
  node.permissions = permissions;
  node.change_time = ++clock_;
  return Status::Ok();
}

StatusOr<std::unique_ptr<InputFile>> MemoryFileSystem::OpenRead(const std::string& path) {
  const Node* node = Find(path);
  if (node == nullptr) return Failure(FsAction::kRead, FsCode::kNotFound, path, ENOENT);
  if (node->kind != EntryKind::kFile) {
    return Failure(FsAction::kRead, FsCode::kNotRegularFile, path, EISDIR);
  }
  return std::unique_ptr<InputFile>(
      std::make_unique<MemoryInput>(*this, path, node->content, node->permissions));
}

StatusOr<std::unique_ptr<OutputFile>> MemoryFileSystem::OpenWrite(const std::string& path,
                                                                  unsigned permissions) {
  const std::string key = Key(path);
  if (const Node* node = Find(key)) {
    if (node->kind != EntryKind::kFile) {
      return Failure(FsAction::kWrite, FsCode::kNotRegularFile, path, EISDIR);
    }
    // The old bytes and permissions stay in place until Close() installs the new ones, so a
    // replacement that is given up leaves the old file as it was.
    return std::unique_ptr<OutputFile>(std::make_unique<MemoryOutput>(
        *this, path, std::make_shared<Content>(), true, permissions));
  }
  if (!ParentIsFolder(key)) return Failure(FsAction::kWrite, FsCode::kNotFound, path, ENOENT);
  // Made at once, so the file can be found from the open on and its size grows with the writes.
  const Node& made = Make(key, EntryKind::kFile, permissions);
  return std::unique_ptr<OutputFile>(
      std::make_unique<MemoryOutput>(*this, path, made.content, false, permissions));
}

Status MemoryFileSystem::Remove(const std::string& path) {
  const auto it = nodes_.find(Key(path));
  if (it == nodes_.end()) return Failure(FsAction::kRemove, FsCode::kNotFound, path, ENOENT);
  if (it->second.kind != EntryKind::kFile) {
    return Failure(FsAction::kRemove, FsCode::kSystem, path, EISDIR);
  }
  nodes_.erase(it);
  return Status::Ok();
}

Status MemoryFileSystem::RemoveFolder(const std::string& path) {
  const auto it = nodes_.find(Key(path));
  if (it == nodes_.end()) return Failure(FsAction::kRemove, FsCode::kNotFound, path, ENOENT);
  if (it->second.kind != EntryKind::kFolder) {
    return Failure(FsAction::kRemove, FsCode::kSystem, path, ENOTDIR);
  }
  // The separator at the end keeps "/ab" from counting as inside "/a". The search starts from this
  // prefix because the entry after "/a" may be a sibling: "/a-b" sorts before "/a/x".
  const std::string prefix = it->first + rules_.separator;
  if (const auto below = nodes_.lower_bound(prefix);
      below != nodes_.end() && below->first.compare(0, prefix.size(), prefix) == 0) {
    return Failure(FsAction::kRemove, FsCode::kSystem, path, ENOTEMPTY);
  }
  nodes_.erase(it);
  return Status::Ok();
}

Status MemoryFileSystem::CopyFile(const std::string& source, const std::string& destination) {
  const Node* from = Find(source);
  if (from == nullptr) return Failure(FsAction::kRead, FsCode::kNotFound, source, ENOENT);
  if (from->kind != EntryKind::kFile) {
    return Failure(FsAction::kRead, FsCode::kNotRegularFile, source, EISDIR);
  }
  // Inodes are compared, not the given paths, so "/a" and "/a/" count as the same file.
  if (const Node* to = Find(destination); to != nullptr && to->inode == from->inode) {
    return Status(FsAction::kWrite, FsCode::kSameFile, destination, std::strerror(EEXIST));
  }
  // The bytes go into a Content of their own, so a later Rewrite() of one file leaves the other
  // alone.
  return Install(destination, std::make_shared<Content>(*from->content), from->permissions);
}

Status MemoryFileSystem::CreateFolder(const std::string& path, unsigned permissions) {
  const std::string key = Key(path);
  if (nodes_.count(key) != 0) {
    return Failure(FsAction::kCreateFolder, FsCode::kExists, path, EEXIST);
  }
  if (!ParentIsFolder(key)) {
    return Failure(FsAction::kCreateFolder, FsCode::kNotFound, path, ENOENT);
  }
  Make(key, EntryKind::kFolder, permissions & 0755);  // as under a umask of 022
  return Status::Ok();
}

StatusOr<std::vector<FolderEntry>> MemoryFileSystem::ListFolder(const std::string& path) {
  const std::string key = Key(path);
  const Node* folder = Find(key);
  if (folder == nullptr) return Failure(FsAction::kList, FsCode::kNotFound, path, ENOENT);
  if (folder->kind != EntryKind::kFolder) {
    return Failure(FsAction::kList, FsCode::kSystem, path, ENOTDIR);
  }
  // The map keeps names below one prefix in byte order; deeper paths are passed over.
  const std::string prefix = key + rules_.separator;
  std::vector<FolderEntry> entries;
  // With "/a/b", "/a/b/c" and "/ab" in the map, listing "/a" starts at "/a/b", takes "b", passes
  // over "b/c" and stops at "/ab".
  for (auto it = nodes_.lower_bound(prefix);
       it != nodes_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    std::string name = it->first.substr(prefix.size());
    if (name.empty() ||
        FindLastChar(name, rules_.separator, rules_.code_page) != std::string::npos) {
      continue;
    }
    entries.push_back({std::move(name), it->second.kind, FileId{1, it->second.inode}});
  }
  return entries;
}

std::optional<PathInfo> MemoryFileSystem::Query(const std::string& path) {
  const Node* node = Find(path);
  if (node == nullptr) return std::nullopt;
  return PathInfo{node->kind, FileId{1, node->inode}, node->content ? node->content->size : 0,
                  node->change_time, node->permissions};
}

// The open files refer to files_, which is declared before them so that it is destroyed after
// them.
MemoryFilePair::MemoryFilePair(std::string input, MemoryFileOptions options)
    : files_({}, std::move(options)) {
  files_.Put("/in", std::move(input));
  // The results are used untested: "/in" was just put, and the top folder that "/out" needs is
  // there from the constructor.
  in_ = std::move(*files_.OpenRead("/in"));
  out_ = std::move(*files_.OpenWrite("/out", 0644));
}

// Works before Close() because "/out" was new and is written in place. With keep_written false it
// gives an empty string.
std::string MemoryFilePair::written() const { return files_.Contents("/out").value_or(""); }

}  // namespace zandrel
