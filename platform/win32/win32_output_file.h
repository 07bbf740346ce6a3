#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/win32/owned_handle.h"

namespace zandrel {

// Writes every byte to the open `file`; false on a failure (its error in GetLastError).
bool WriteAll(HANDLE file, const char* data, std::size_t size);

// A file being written: new at its own name, or, when `temp` is set, a temporary beside the file
// `target` that Close() moves over it.
class Win32OutputFile final : public OutputFile {
 public:
  Win32OutputFile(HANDLE file, std::string path, unsigned code_page, std::wstring temp = {},
                  std::wstring target = {});
  ~Win32OutputFile() override;
  HANDLE handle() const { return file_.get(); }
  bool Replaces() const override { return !temp_.empty(); }
  Status Write(std::string_view bytes) override;
  // Ranges go through Write (the default): small ones gather in the buffer, so a batch of many
  // short ranges costs a few WriteFile calls, not one each, which Wine makes dear.
  Status Close() override;
  void Abandon() override;
  // Keeps the first failure, `error` as the system gives it.
  void Fail(DWORD error);

 private:
  bool Flush();

  OwnedHandle file_;
  std::string path_;
  unsigned code_page_;
  std::wstring temp_;
  std::wstring target_;
  Status status_;
  std::string buffer_;
};

// Checks the regular file that an output is to replace, open at `there` for its attributes only;
// a failure keeps it from being replaced.
using ReplacedCheck = std::function<Status(HANDLE there)>;

// Opens `wide` (`path` in bytes, failures in `code_page`) for writing: created new, or, over a
// regular file that `check` (when set) lets go, a temporary beside it that Close() moves over it.
// A link, folder or special file there is refused without being opened for writing.
StatusOr<std::unique_ptr<Win32OutputFile>> OpenOutput(const std::wstring& wide,
                                                      const std::string& path, unsigned code_page,
                                                      const ReplacedCheck& check);

}  // namespace zandrel
