#include "drop/file_id_set.h"

#include <limits>
#include <utility>

namespace zandrel {
namespace {

constexpr std::uint64_t kLastInode = std::numeric_limits<std::uint64_t>::max();

// Where the search for `key` (inode + 1) starts in a table of `slots` slots, a power of two.
std::size_t Home(std::uint64_t key, std::size_t slots) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots - 1);
}

// The slot that holds `key`, or the empty one where it would go.
std::size_t Find(const std::vector<std::uint64_t>& slots, std::uint64_t key) {
  std::size_t at = Home(key, slots.size());
  while (slots[at] != 0 && slots[at] != key) at = (at + 1) & (slots.size() - 1);
  return at;
}

}  // namespace

FileIdSet::Device* FileIdSet::DeviceOf(std::uint64_t device, bool make) {
  for (Device& d : devices_) {
    if (d.device == device) return &d;
  }
  if (!make) return nullptr;
  devices_.push_back({device, {}, 0, false});
  return &devices_.back();
}

const FileIdSet::Device* FileIdSet::DeviceOf(std::uint64_t device) const {
  for (const Device& d : devices_) {
    if (d.device == device) return &d;
  }
  return nullptr;
}

std::size_t FileIdSet::insert(const FileId& id) {
  Device& d = *DeviceOf(id.device, true);
  if (id.inode == kLastInode) {
    if (d.last_inode) return 0;
    d.last_inode = true;
    ++size_;
    return 1;
  }
  const std::uint64_t key = id.inode + 1;
  if (!d.slots.empty()) {
    const std::size_t at = Find(d.slots, key);
    if (d.slots[at] == key) return 0;
  }
  // Grow before the table is more than 3/4 full.
  if ((d.used + 1) * 4 > d.slots.size() * 3) {
    std::vector<std::uint64_t> grown(d.slots.empty() ? 64 : d.slots.size() * 2, 0);
    for (const std::uint64_t k : d.slots) {
      if (k != 0) grown[Find(grown, k)] = k;
    }
    d.slots = std::move(grown);
  }
  d.slots[Find(d.slots, key)] = key;
  ++d.used;
  ++size_;
  return 1;
}

std::size_t FileIdSet::count(const FileId& id) const {
  const Device* d = DeviceOf(id.device);
  if (d == nullptr) return 0;
  if (id.inode == kLastInode) return d->last_inode ? 1 : 0;
  if (d->slots.empty()) return 0;
  const std::uint64_t key = id.inode + 1;
  return d->slots[Find(d->slots, key)] == key ? 1 : 0;
}

}  // namespace zandrel
