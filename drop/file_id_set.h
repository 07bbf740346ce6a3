#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file_system.h"

namespace zandrel {

// A set of file identities that costs some 12 bytes an identity, so that a walk can remember
// every one of a million files it made: the inodes of each device in a table of their own, open
// addressed, at most 3/4 full.
class FileIdSet {
 public:
  // Adds `id`: 1 when it was not there yet, 0 when it was.
  std::size_t insert(const FileId& id);
  // 1 when `id` is there, 0 otherwise.
  std::size_t count(const FileId& id) const;
  std::size_t size() const { return size_; }

 private:
  // The inodes of one device: slots holding inode + 1, 0 for an empty slot, so that every inode
  // but the largest has a slot (that one is kept by `last_inode`).
  struct Device {
    std::uint64_t device = 0;
    std::vector<std::uint64_t> slots;  // a power of two of them, or none
    std::size_t used = 0;
    bool last_inode = false;
  };
  // The device's table; null when `make` is false and it has none.
  Device* DeviceOf(std::uint64_t device, bool make);
  const Device* DeviceOf(std::uint64_t device) const;

  std::vector<Device> devices_;
  std::size_t size_ = 0;
};

}  // namespace zandrel
