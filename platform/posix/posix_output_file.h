#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace zandrel {

// Writes every byte to `fd`; the failure of the write as one to `path`, also when a write took
// no byte of what it was given (no errno says why, and trying again could go on for ever).
Status WriteAll(int fd, const char* data, std::size_t size, const std::string& path);

// A file being written: new at its own name, or, when `temp` is set, a temporary in the folder
// `dir` that Close() renames over `name` (the file it replaces).
class PosixOutputFile final : public OutputFile {
 public:
  PosixOutputFile(int fd, std::string path, int dir = -1, std::string temp = {},
                  std::string name = {});
  ~PosixOutputFile() override;
  int fd() const { return fd_; }
  bool Replaces() const override { return !temp_.empty(); }
  void Reserve(std::uint64_t size) override;
  Status Write(std::string_view bytes) override;
  // Ranges that fit the buffer go into it; larger ones are written from where they are.
  Status WriteRanges(std::span<const std::string_view> ranges) override;
  // Copies in the kernel what costs no more calls so (nothing buffered, or more than fits well).
  Status WriteFromFile(std::string_view bytes, const CopySource& source,
                       std::uint64_t offset) override;
  Status Close() override { return Finish(true); }
  // Close() for a caller that asks nothing of Made(), which then tells nothing: no fstat.
  Status CloseUntold() { return Finish(false); }
  void Abandon() override;
  // The new file as fstat told it once written, so that no query by its name follows.
  std::optional<PathInfo> Made() const override { return status_.ok() ? made_ : std::nullopt; }

 private:
  // Close() that keeps what Made() tells when `tell` says so.
  Status Finish(bool tell);
  void Flush();
  // Frees the reserved room past the end: cutting a file at its own size drops what lies beyond.
  void GiveBackRoom();
  // Keeps the first failure.
  void Fail(Status failure);
  // Keeps the first failure, a write's errno `error` (none when 0).
  void FailWith(int error);
  int fd_;
  int dir_;
  std::string path_;
  std::string temp_;
  std::string name_;
  Status status_;
  std::optional<PathInfo> made_;  // a new file, as Close() found it before closing
  std::string buffer_;
  std::uint64_t reserved_ = 0;  // room set aside by Reserve()
  bool kernel_copies_ = true;   // false once the system refused to copy into this file
};

// Opens the output `name` in the folder `dir` for `path`: created new, or, when a regular file is
// there, a temporary beside it that replaces it at Close(). A link or special file there is
// refused without being opened; so is the file `source` (when given) itself.
StatusOr<std::unique_ptr<PosixOutputFile>> OpenOutput(int dir, const char* name,
                                                      const std::string& path, unsigned permissions,
                                                      unsigned umask, const struct stat* source);

}  // namespace zandrel
