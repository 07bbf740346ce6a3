#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/win32/owned_handle.h"

namespace zandrel {

// The least a read asks for, however small the file.
inline constexpr std::uint64_t kSmallestRead = 16 * 1024;

// What tells that an open file changed: its size, last write time and change time.
struct FileState {
  std::int64_t size = 0;
  std::int64_t written = 0;
  std::int64_t changed = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
};

// The state of the open file `file`; nullopt when the system does not tell it.
std::optional<FileState> StateOf(HANDLE file);

// Ok while the open file `file` (named `path`) is in the state `opened`, or where the system
// told no state; the failure of a file that changed while it was read otherwise.
Status CheckUnchanged(HANDLE file, const std::string& path, const std::optional<FileState>& opened);

// Opens the regular file `wide` (`path` in bytes) by its path for reading, or says why not, as
// `action`.
StatusOr<HANDLE> OpenSource(const std::wstring& wide, const std::string& path, FsAction action,
                            unsigned code_page);

// A file being read; an end met before its size at opening, or a size or time changed by then,
// is a change Check() reports.
class Win32InputFile final : public InputFile {
 public:
  // Reads the open `file` (named `path`, failures in `code_page`), and closes it when it goes.
  Win32InputFile(HANDLE file, std::string path, unsigned permissions, unsigned code_page);
  StatusOr<std::size_t> Read(char* buffer, std::size_t size) override;
  unsigned Permissions() const override { return permissions_; }
  std::uint64_t Size() const override { return size_; }
  Status Check() const override;
  // An end met early stays a change.
  Status Rewind() override;

 private:
  std::uint64_t size_ = 0;  // what the file held at its opening
  std::uint64_t left_ = 0;  // what the file held at its opening, less what was read
  OwnedHandle file_;
  std::string path_;
  unsigned permissions_;
  unsigned code_page_;
  std::optional<FileState> opened_;  // as the file was at its opening
  bool cut_short_ = false;           // its end came before its size at opening
};

}  // namespace zandrel
