/*
 * Keeps a mutex-guarded map from folder path to volume serial number, emptied whole when Remember
 * finds it at 4096 entries, so Find may miss a folder noted earlier.
 */
#include "platform/win32/volume_cache.h"

namespace zandrel {
namespace {

constexpr std::size_t kVolumeFolders = 4096;

}  // namespace

std::optional<std::uint64_t> VolumeCache::Find(std::string_view folder) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (const auto it = volumes_.find(std::string(folder)); it != volumes_.end()) return it->second;
  return std::nullopt;
}

void VolumeCache::Remember(std::string folder, std::uint64_t serial) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (volumes_.size() >= kVolumeFolders) volumes_.clear();  // a walk needs only the recent ones
  volumes_[std::move(folder)] = serial;
}

}  // namespace zandrel
