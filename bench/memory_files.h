#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace zandrel {

// A file read from memory, copied out as read() copies from the page cache.
class MemoryInputFile final : public InputFile {
 public:
  explicit MemoryInputFile(std::string_view bytes) : bytes_(bytes) {}
  StatusOr<std::size_t> Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  unsigned Permissions() const override { return 0644; }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// A file written to memory: appends to a string the caller owns (reserve it to keep allocation
// out of the measurement).
class MemoryOutputFile final : public OutputFile {
 public:
  explicit MemoryOutputFile(std::string& bytes) : bytes_(bytes) {}
  Status Write(std::string_view bytes) override {
    bytes_.append(bytes);
    return Status::Ok();
  }
  Status Close() override { return Status::Ok(); }

 private:
  std::string& bytes_;
};

}  // namespace zandrel
