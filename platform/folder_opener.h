#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace zandrel {

// An open folder of the system: a descriptor on POSIX, a HANDLE on Windows.
using FolderHandle = std::intptr_t;

// What HeldFolders needs of a system: folders opened one below another, never through a link.
// Names are in the system's own characters (bytes on POSIX, UTF-16 on Windows).
template <typename Char>
class FolderOpener {
 public:
  using NameView = std::basic_string_view<Char>;
  virtual ~FolderOpener() = default;
  // Opens the folder `name` of the open folder `parent` to be held, or with `create` makes it a
  // new folder there first. A link there (what the system counts as one) is not followed but
  // refused as "a folder on the way (NAME) is a link", and so is anything but a folder; every
  // failure is `action` on `path`.
  virtual StatusOr<FolderHandle> OpenBelow(FolderHandle parent, NameView name, bool create,
                                           FsAction action, const std::string& path) = 0;
  // Closes a folder that OpenBelow opened, or a root given to HeldFolders.
  virtual void Close(FolderHandle folder) = 0;
  // True when `a` and `b` name one entry (roots and folders to forget are compared so).
  virtual bool SameName(NameView a, NameView b) const = 0;
  // The separator of the components of a path.
  virtual Char Separator() const = 0;
};

}  // namespace zandrel
