#include "platform/preview_file_system.h"

#include <algorithm>
#include <cstring>

namespace zandrel {
namespace {

constexpr std::size_t kKeptBytes = 16 << 20;  // what written files may hold in memory in all
constexpr std::uint64_t kPlannedDevice = ~std::uint64_t{0};

// Stands in for a file being written: keeps the bytes while the budget allows.
class PlannedOutput final : public OutputFile {
 public:
  PlannedOutput(PreviewFileSystem::Planned& file, std::size_t& kept_bytes)
      : file_(file), kept_bytes_(kept_bytes) {}
  bool Write(std::string_view bytes) override {
    if (file_.kept && kept_bytes_ + bytes.size() <= kKeptBytes) {
      file_.bytes.append(bytes);
      kept_bytes_ += bytes.size();
    } else if (file_.kept) {
      kept_bytes_ -= file_.bytes.size();
      file_.bytes = std::string();
      file_.kept = false;
    }
    return true;
  }
  bool Close() override { return true; }

 private:
  PreviewFileSystem::Planned& file_;
  std::size_t& kept_bytes_;
};

class MemoryInput final : public InputFile {
 public:
  MemoryInput(std::string bytes, unsigned permissions)
      : bytes_(std::move(bytes)), permissions_(permissions) {}
  long Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }
  unsigned Permissions() const override { return permissions_; }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  unsigned permissions_;
};

}  // namespace

std::optional<std::string> PreviewFileSystem::Parent(const std::string& path) const {
  const PathRules rules = Rules();
  const std::size_t sep = FindLastChar(path, rules.separator, rules.code_page);
  if (sep == std::string::npos) return std::nullopt;
  return sep == 0 ? path.substr(0, 1) : path.substr(0, sep);
}

std::optional<PathInfo> PreviewFileSystem::Query(const std::string& path) {
  if (const auto folder = folders_.find(path); folder != folders_.end()) return folder->second;
  if (const auto file = files_.find(path); file != files_.end()) {
    return PathInfo{EntryKind::kFile, file->second.id};
  }
  if (deleted_.count(path)) return std::nullopt;
  return real_.Query(path);
}

bool PreviewFileSystem::CanWrite(const std::string& path) {
  if (const auto info = Query(path)) return info->kind == EntryKind::kFile;
  const auto parent = Parent(path);
  return parent && IsFolder(*parent);
}

PreviewFileSystem::Planned& PreviewFileSystem::Plan(const std::string& path) {
  Planned& file = files_[path];
  kept_bytes_ -= file.bytes.size();
  const auto real = deleted_.count(path) ? std::nullopt : real_.Query(path);
  // A file that exists keeps its identity when it is overwritten.
  file = Planned{};
  file.id = real ? real->id : FileId{kPlannedDevice, next_inode_++};
  deleted_.erase(path);
  return file;
}

std::unique_ptr<InputFile> PreviewFileSystem::OpenRead(const std::string& path) {
  if (deleted_.count(path)) return nullptr;
  const auto file = files_.find(path);
  if (file == files_.end()) return real_.OpenRead(path);
  if (!file->second.copy_of.empty()) return OpenRead(file->second.copy_of);
  if (file->second.kept)
    return std::make_unique<MemoryInput>(file->second.bytes, file->second.permissions);
  return real_.OpenRead(path);  // too large to keep: the bytes on disk are the best guess
}

std::unique_ptr<OutputFile> PreviewFileSystem::OpenWrite(const std::string& path,
                                                         unsigned permissions) {
  if (!CanWrite(path)) return nullptr;
  plan_("would write " + path);
  Planned& file = Plan(path);
  file.permissions = permissions;
  return std::make_unique<PlannedOutput>(file, kept_bytes_);
}

bool PreviewFileSystem::Remove(const std::string& path) {
  const auto info = Query(path);
  if (!info || info->kind == EntryKind::kFolder) return false;
  plan_("would delete " + path);
  if (const auto file = files_.find(path); file != files_.end()) {
    kept_bytes_ -= file->second.bytes.size();
    files_.erase(file);
  }
  if (real_.Query(path)) deleted_.insert(path);
  return true;
}

bool PreviewFileSystem::IsFolder(const std::string& path) {
  const auto info = Query(path);
  return info && info->kind == EntryKind::kFolder;
}

bool PreviewFileSystem::CopyFile(const std::string& source, const std::string& destination) {
  const auto from = Query(source);
  if (!from || from->kind != EntryKind::kFile || SameFile(source, destination) ||
      !CanWrite(destination)) {
    return false;
  }
  plan_("would copy " + source + " -> " + destination);
  const auto planned_source = files_.find(source);
  std::string copy_of = source;
  if (planned_source != files_.end() && !planned_source->second.copy_of.empty()) {
    copy_of = planned_source->second.copy_of;
  }
  Planned& file = Plan(destination);
  file.copy_of = copy_of;
  return true;
}

bool PreviewFileSystem::CreateFolder(const std::string& path) {
  // Reported even when the folder exists: the run attempts it and counts it all the same.
  plan_("would create " + path);
  if (Query(path)) return false;
  const auto parent = Parent(path);
  if (!parent || !IsFolder(*parent)) return false;
  folders_[path] = PathInfo{EntryKind::kFolder, {kPlannedDevice, next_inode_++}};
  return true;
}

std::optional<std::vector<FolderEntry>> PreviewFileSystem::ListFolder(const std::string& path) {
  return real_.ListFolder(path);
}

bool PreviewFileSystem::SameFile(const std::string& a, const std::string& b) {
  const auto ia = Query(a), ib = Query(b);
  if (ia && ib) return ia->id == ib->id;
  return a == b;
}

}  // namespace zandrel
