/*
 * Packs the entries a batch created into byte chunks and unpacks them again. Add writes each entry
 * relative to the one before it, and Entries replays the chunks from the first byte, rebuilding
 * each path and number from its predecessor. The two must therefore agree on field order and on
 * the state carried from entry to entry, which starts out empty in both.
 */
#include "drop/created_log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zandrel {
namespace {

// The bytes a chunk is given room for; an entry larger than that gets a chunk of its own size.
constexpr std::size_t kChunk = std::size_t{256} << 10;

void PutNumber(std::string& bytes, std::uint64_t value) {
  // Seven bits a byte, lowest first, the high bit set on all but the last: 300 becomes 0xAC 0x02.
  while (value >= 0x80) {
    bytes += static_cast<char>(value | 0x80);
    value >>= 7;
  }
  bytes += static_cast<char>(value);
}

std::uint64_t GetNumber(const std::string& bytes, std::size_t& pos) {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char c = static_cast<unsigned char>(bytes[pos++]);
    value |= static_cast<std::uint64_t>(c & 0x7F) << shift;
    if (c < 0x80) return value;
  }
}

// `value` - `before`, modulo 2^64, as a number that is small when the difference is small either
// way (zigzag), and back.
void PutDifference(std::string& bytes, std::uint64_t value, std::uint64_t before) {
  const auto d = static_cast<std::int64_t>(value - before);
  // The sign moves to the lowest bit, so 0, -1, 1, -2 become 0, 1, 2, 3 and small steps back stay
  // one byte.
  PutNumber(bytes, (static_cast<std::uint64_t>(d) << 1) ^ static_cast<std::uint64_t>(d >> 63));
}
std::uint64_t GetDifference(const std::string& bytes, std::size_t& pos, std::uint64_t before) {
  const std::uint64_t z = GetNumber(bytes, pos);
  // The second term is all ones for an odd number and zero for an even one, which undoes the sign
  // folding.
  return before + ((z >> 1) ^ (~(z & 1) + 1));
}

}  // namespace

void CreatedLog::Add(const std::string& path, bool folder, const PathInfo& info) {
  std::size_t shared = 0;
  while (shared < path.size() && shared < last_.size() && path[shared] == last_[shared]) ++shared;
  std::string entry;
  PutNumber(entry, shared);
  PutNumber(entry, path.size() - shared);
  entry.append(path, shared, std::string::npos);
  const bool link = !folder && info.kind == EntryKind::kOther;
  entry += folder ? '\1' : link ? '\2' : '\0';
  const auto change = static_cast<std::uint64_t>(folder ? 0 : info.change_time);
  PutDifference(entry, info.id.device, last_entry_.id.device);
  PutDifference(entry, info.id.inode, last_entry_.id.inode);
  PutNumber(entry, folder ? 0 : info.size);
  PutDifference(entry, change, static_cast<std::uint64_t>(last_entry_.change_time));
  // A chunk is appended to only within its reserved capacity, so its bytes are never reallocated.
  if (chunks_.empty() || chunks_.back().size() + entry.size() > chunks_.back().capacity()) {
    chunks_.emplace_back().reserve(std::max(kChunk, entry.size()));
  }
  chunks_.back() += entry;
  last_ = path;
  last_entry_.id = info.id;
  // Zero after a folder, as Entries will decode it; keeping the folder's real time here would
  // shift every later time.
  last_entry_.change_time = static_cast<std::int64_t>(change);
  ++count_;
}

std::vector<CreatedEntry> CreatedLog::Entries() const {
  std::vector<CreatedEntry> entries;
  entries.reserve(count_);
  std::string path;
  CreatedEntry before;
  for (const std::string& bytes : chunks_) {
    for (std::size_t pos = 0; pos < bytes.size();) {
      const std::size_t shared = GetNumber(bytes, pos);
      const std::size_t suffix = GetNumber(bytes, pos);
      // `path` still holds the previous entry's path: after "a/b1", a shared length of 3 and the
      // suffix "2" give "a/b2".
      path.resize(shared);
      path.append(bytes, pos, suffix);
      pos += suffix;
      const char kind = bytes[pos++];
      CreatedEntry entry{path, kind == '\1', {}};
      entry.link = kind == '\2';
      entry.id.device = GetDifference(bytes, pos, before.id.device);
      entry.id.inode = GetDifference(bytes, pos, before.id.inode);
      entry.size = GetNumber(bytes, pos);
      entry.change_time = static_cast<std::int64_t>(
          GetDifference(bytes, pos, static_cast<std::uint64_t>(before.change_time)));
      before.id = entry.id;
      before.change_time = entry.change_time;
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

}  // namespace zandrel
