#pragma once

#include <fcntl.h>

#include "platform/folder_opener.h"

namespace zandrel {

// How a folder is held: a descriptor that only finds entries where the system has O_PATH.
#ifdef O_PATH
constexpr int kFolderHandle = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderHandle = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Folders opened with openat and O_NOFOLLOW: a symbolic link is what counts as a link. Names
// are bytes, compared as they are.
class PosixFolderOpener final : public FolderOpener<char> {
 public:
  StatusOr<FolderHandle> OpenBelow(FolderHandle parent, std::string_view name, bool create,
                                   FsAction action, const std::string& path) override;
  void Close(FolderHandle folder) override;
  bool SameName(std::string_view a, std::string_view b) const override { return a == b; }
  char Separator() const override { return '/'; }
};

}  // namespace zandrel
