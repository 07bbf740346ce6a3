#pragma once

#include "platform/file_system.h"

namespace zandrel {

// The file system of a POSIX system. Paths use '/'; the code page is that of LC_CTYPE at
// construction (call setlocale first to take the user's locale).
class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem();
  PathRules Rules() const override { return rules_; }
  StatusOr<std::unique_ptr<InputFile>> OpenRead(const std::string& path) override;
  StatusOr<std::unique_ptr<OutputFile>> OpenWrite(const std::string& path,
                                                  unsigned permissions) override;
  Status Remove(const std::string& path) override;
  Status RemoveFolder(const std::string& path) override;
  bool IsFolder(const std::string& path) override;
  Status CopyFile(const std::string& source, const std::string& destination) override;
  Status CreateFolder(const std::string& path) override;
  StatusOr<std::vector<FolderEntry>> ListFolder(const std::string& path) override;
  bool SameFile(const std::string& a, const std::string& b) override;
  std::optional<PathInfo> Query(const std::string& path) override;
  std::optional<PathInfo> QueryEntry(const std::string& path) override;

 private:
  PathRules rules_;
};

// The code page named by the codeset of the current LC_CTYPE locale.
CodePage CodePageOfLocale();

}  // namespace zandrel
