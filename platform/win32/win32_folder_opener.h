#pragma once

#include <string>
#include <string_view>

#include "platform/folder_opener.h"

namespace zandrel {

// True for a reparse point that stands for another file or folder (a name surrogate: a symbolic
// link or a junction), as opposed to one that only stores the file elsewhere.
bool IsLinkTag(unsigned long tag);

// What a held folder is opened with. Reading and traversing take part in sharing, so a holder
// that does not share deletion keeps the folder from being renamed or removed.
extern const unsigned long kHoldAccess;

// Opens the folder `folder` (an extended path, links in it followed) to be held as a root; the
// handle, or the system's error as `action` on `path` (in `code_page`).
StatusOr<FolderHandle> OpenHeldRoot(const std::wstring& folder, FsAction action,
                                    const std::string& path, unsigned code_page);

// Opens the entry `name` of the open folder `parent` with `access` (and SYNCHRONIZE), sharing
// all, a reparse point there opened itself rather than followed; `options` are NtCreateFile's
// create options besides. The handle (a HANDLE), or the system's error as `action` on `path`.
StatusOr<FolderHandle> OpenEntryBelow(FolderHandle parent, std::wstring_view name,
                                      unsigned long access, unsigned long options, FsAction action,
                                      const std::string& path, unsigned code_page);

// Folders opened with NtCreateFile from the folder before them, a reparse point not followed,
// and held without sharing deletion, so that they can be neither renamed nor swapped for a link
// while held; a reparse point with a link tag (IsLinkTag) is what counts as a link. Names are
// UTF-16, compared ignoring case; failures speak in `code_page`.
class Win32FolderOpener final : public FolderOpener<wchar_t> {
 public:
  explicit Win32FolderOpener(unsigned code_page) : code_page_(code_page) {}
  StatusOr<FolderHandle> OpenBelow(FolderHandle parent, std::wstring_view name, bool create,
                                   FsAction action, const std::string& path) override;
  void Close(FolderHandle folder) override;
  bool SameName(std::wstring_view a, std::wstring_view b) const override;
  wchar_t Separator() const override { return L'\\'; }

 private:
  unsigned code_page_;
};

}  // namespace zandrel
