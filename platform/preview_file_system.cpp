#include "platform/preview_file_system.h"

namespace zandrel {
namespace {

// Stands in for a file being written: takes every byte, keeps none.
class DiscardingFile final : public OutputFile {
 public:
  bool Write(std::string_view) override { return true; }
  bool Close() override { return true; }
};

}  // namespace

bool PreviewFileSystem::IsFile(const std::string& path) {
  if (files_.count(path)) return true;
  return !deleted_.count(path) && real_.OpenRead(path) != nullptr;
}

bool PreviewFileSystem::CanWrite(const std::string& path) {
  if (IsFolder(path)) return false;
  if (IsFile(path)) return true;
  const PathRules rules = Rules();
  const std::size_t sep = FindLastChar(path, rules.separator, rules.code_page);
  if (sep == std::string::npos) return false;
  const std::string parent = sep == 0 ? path.substr(0, 1) : path.substr(0, sep);
  return IsFolder(parent);
}

std::unique_ptr<InputFile> PreviewFileSystem::OpenRead(const std::string& path) {
  if (deleted_.count(path)) return nullptr;
  return real_.OpenRead(path);
}

std::unique_ptr<OutputFile> PreviewFileSystem::OpenWrite(const std::string& path, unsigned) {
  if (!CanWrite(path)) return nullptr;
  plan_("would write " + path);
  files_.insert(path);
  deleted_.erase(path);
  return std::make_unique<DiscardingFile>();
}

bool PreviewFileSystem::Remove(const std::string& path) {
  if (!IsFile(path)) return false;
  plan_("would delete " + path);
  if (!files_.erase(path)) deleted_.insert(path);
  return true;
}

bool PreviewFileSystem::IsFolder(const std::string& path) {
  return folders_.count(path) || real_.IsFolder(path);
}

bool PreviewFileSystem::CopyFile(const std::string& source, const std::string& destination) {
  if (!IsFile(source) || SameFile(source, destination) || !CanWrite(destination)) return false;
  plan_("would copy " + source + " -> " + destination);
  files_.insert(destination);
  deleted_.erase(destination);
  return true;
}

bool PreviewFileSystem::CreateFolder(const std::string& path) {
  // Reported even when the folder exists: the run attempts it and counts it all the same.
  plan_("would create " + path);
  if (IsFolder(path) || IsFile(path)) return false;
  const PathRules rules = Rules();
  const std::size_t sep = FindLastChar(path, rules.separator, rules.code_page);
  if (sep == std::string::npos || !IsFolder(sep == 0 ? path.substr(0, 1) : path.substr(0, sep))) {
    return false;
  }
  folders_.insert(path);
  return true;
}

std::optional<std::vector<FolderEntry>> PreviewFileSystem::ListFolder(const std::string& path) {
  return real_.ListFolder(path);
}

bool PreviewFileSystem::SameFile(const std::string& a, const std::string& b) {
  return real_.SameFile(a, b);
}

}  // namespace zandrel
