#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zandrel {

// The volume serial numbers of the files of the folders given an identity lately, so that a
// folder's files need no volume query each; safe to share between threads (a folder mirror's
// workers ask identities too).
class VolumeCache {
 public:
  // The serial number noted for the files of `folder`, if any.
  std::optional<std::uint64_t> Find(std::string_view folder);
  // Notes the serial number of the volume of the files of `folder`.
  void Remember(std::string folder, std::uint64_t serial);

 private:
  std::unordered_map<std::string, std::uint64_t> volumes_;
  std::mutex mutex_;  // guards volumes_
};

}  // namespace zandrel
