#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace zandrel {

// A regular file open for reading, as it was when opened.
struct OpenedFile {
  int fd = -1;
  struct stat st {};
};

// What a file system's Query answers for the entry that `st` describes.
PathInfo PathInfoOf(const struct stat& st);

// Opens the entry `name` of the folder `dir` (`path`) with `flags` without blocking on a FIFO or
// taking a terminal, and keeps it only if regular; the refusal of anything else as `action`.
// With O_NOFOLLOW in `flags`, a link there is refused as one.
StatusOr<OpenedFile> OpenRegularAt(int dir, const char* name, const std::string& path, int flags,
                                   unsigned permissions, FsAction action);

// OpenRegularAt() of a path of any length, as the system resolves it.
StatusOr<OpenedFile> OpenRegular(const std::string& path, int flags, unsigned permissions,
                                 FsAction action);

// Ok while the file open at `fd` (named `path`) has the size, modification time and change time
// of `opened`; the failure of a file that changed while it was read otherwise.
Status CheckUnchanged(int fd, const std::string& path, const struct stat& opened);

// A file being read. Its size when opened tells where it ends, so the end costs no read of its
// own (a file that grows meanwhile is read as long as it was; one of size 0 is read to its end);
// an end met before it, or a size or time changed by then, is a change Check() reports.
class PosixInputFile final : public InputFile {
 public:
  // Reads the file `opened` (named `path`), and closes its descriptor when it goes.
  PosixInputFile(const OpenedFile& opened, std::string path);
  ~PosixInputFile() override;
  StatusOr<std::size_t> Read(char* buffer, std::size_t size) override;
  unsigned Permissions() const override { return opened_.st_mode & 0777; }
  std::uint64_t Size() const override { return static_cast<std::uint64_t>(opened_.st_size); }
  std::unique_ptr<MappedFile> Map() override;
  std::optional<CopySource> KernelSource() const override { return CopySource{fd_}; }
  Status Check() const override;
  Status Rewind() override;

 private:
  int fd_;
  std::string path_;
  struct stat opened_;      // the file as it was when opened
  std::uint64_t left_;      // bytes of the size at opening not read yet
  bool cut_short_ = false;  // its end came before its size at opening
};

}  // namespace zandrel
