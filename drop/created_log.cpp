#include "drop/created_log.h"

#include <cstdint>
#include <cstring>

namespace zandrel {
namespace {

void PutNumber(std::string& bytes, std::uint64_t value) {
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

}  // namespace

void CreatedLog::Add(const std::string& path, bool folder, const PathInfo& info) {
  std::size_t shared = 0;
  while (shared < path.size() && shared < last_.size() && path[shared] == last_[shared]) ++shared;
  PutNumber(bytes_, shared);
  PutNumber(bytes_, path.size() - shared);
  bytes_.append(path, shared, std::string::npos);
  const bool link = !folder && info.kind == EntryKind::kOther;
  bytes_ += folder ? '\1' : link ? '\2' : '\0';
  PutNumber(bytes_, info.id.device);
  PutNumber(bytes_, info.id.inode);
  PutNumber(bytes_, folder ? 0 : info.size);
  PutNumber(bytes_, folder ? 0 : static_cast<std::uint64_t>(info.change_time));
  last_ = path;
  ++count_;
}

std::vector<CreatedEntry> CreatedLog::Entries() const {
  std::vector<CreatedEntry> entries;
  entries.reserve(count_);
  std::string path;
  for (std::size_t pos = 0; pos < bytes_.size();) {
    const std::size_t shared = GetNumber(bytes_, pos);
    const std::size_t suffix = GetNumber(bytes_, pos);
    path.resize(shared);
    path.append(bytes_, pos, suffix);
    pos += suffix;
    const char kind = bytes_[pos++];
    CreatedEntry entry{path, kind == '\1', {}};
    entry.link = kind == '\2';
    entry.id.device = GetNumber(bytes_, pos);
    entry.id.inode = GetNumber(bytes_, pos);
    entry.size = GetNumber(bytes_, pos);
    entry.change_time = static_cast<std::int64_t>(GetNumber(bytes_, pos));
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace zandrel
