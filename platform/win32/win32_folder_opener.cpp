/*
 * Opens folders one component at a time from the handle of the folder before, so the part of a
 * path already walked is not looked up again. OpenHeldRoot gives the first handle by path;
 * CreateBelow then serves both OpenBelow, which holds the folders on the way, and OpenEntryBelow,
 * which opens an entry with the access its caller chose. OpenBelow inspects what it opened and
 * refuses links and files, while OpenEntryBelow leaves that to its caller. A parent must stay open
 * while an entry below it is being opened.
 */
#include "platform/win32/win32_folder_opener.h"

#include <windows.h>
// winternl.h needs windows.h first.
#include <winternl.h>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace zandrel {

const unsigned long kHoldAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// Tests bit 29 of the tag: a symbolic link's 0xA000000C has it, a deduplicated file's 0x80000013
// does not.
bool IsLinkTag(unsigned long tag) { return (tag & 0x20000000u) != 0; }

StatusOr<FolderHandle> OpenHeldRoot(const std::wstring& folder, FsAction action,
                                    const std::string& path, unsigned code_page) {
  // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
  const HANDLE handle =
      ::CreateFileW(folder.c_str(), kHoldAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failure(action, path, ::GetLastError(), code_page);
  return reinterpret_cast<FolderHandle>(handle);
}

namespace {

// NtCreateFile of the entry `name` of the open folder `parent`, a reparse point not followed;
// 0 or the system's error.
DWORD CreateBelow(FolderHandle parent, std::wstring_view name, ACCESS_MASK access, ULONG share,
                  ULONG disposition, ULONG options, HANDLE& handle) {
  UNICODE_STRING text;
  // Length counts bytes, so a name of 3 units gives 6. No terminator is needed, so `name` may be a
  // slice of a longer path.
  text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.Buffer = const_cast<PWSTR>(name.data());
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE,
                             reinterpret_cast<HANDLE>(parent), nullptr);
  IO_STATUS_BLOCK io{};
  // A synchronous handle needs SYNCHRONIZE, which is added to the access below.
  options |= FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_OPEN_REPARSE_POINT;
  const NTSTATUS status =
      ::NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr,
                     FILE_ATTRIBUTE_NORMAL, share, disposition, options, nullptr, 0);
  if (status >= 0) return 0;
  handle = INVALID_HANDLE_VALUE;
  // OpenBelow compares Win32 codes, so a missing name has to arrive as ERROR_FILE_NOT_FOUND.
  return ::RtlNtStatusToDosError(status);
}

}  // namespace

StatusOr<FolderHandle> OpenEntryBelow(FolderHandle parent, std::wstring_view name,
                                      unsigned long access, unsigned long options, FsAction action,
                                      const std::string& path, unsigned code_page) {
  constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (const DWORD error = CreateBelow(parent, name, access, kShareAll, FILE_OPEN, options, handle);
      error != 0) {
    return Failure(action, path, error, code_page);
  }
  return reinterpret_cast<FolderHandle>(handle);
}

StatusOr<FolderHandle> Win32FolderOpener::OpenBelow(FolderHandle parent, std::wstring_view name,
                                                    bool create, FsAction action,
                                                    const std::string& path) {
  // Not sharing deletion: the folder can be neither renamed nor removed while held.
  constexpr ULONG kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE handle = INVALID_HANDLE_VALUE;
  // FILE_CREATE fails when the name is taken. FILE_DIRECTORY_FILE is left out when opening, so
  // that a link to a file still opens and is refused below as a link.
  if (DWORD error = CreateBelow(parent, name, kHoldAccess, kShare, create ? FILE_CREATE : FILE_OPEN,
                                create ? FILE_DIRECTORY_FILE : 0, handle);
      error != 0) {
    // A folder on the way that is not there: the path is not found, as the system says it.
    if (!create && error == ERROR_FILE_NOT_FOUND) error = ERROR_PATH_NOT_FOUND;
    return Failure(action, path, error, code_page_);
  }
  FILE_ATTRIBUTE_TAG_INFO tag{};
  Status refused;
  // Asked of the handle, not of the path, so the answer is about the very object being held. The
  // link test comes before the folder test because a junction has the directory attribute too.
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
    refused = Failure(action, path, ::GetLastError(), code_page_);
  } else if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(tag.ReparseTag)) {
    refused = Status(action, FsCode::kNotRegularFile, path,
                     "a folder on the way (" + ShownBytesOf(name, code_page_) +
                         ") is a link, which is not followed");
  } else if (!(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    refused = Failure(action, path, ERROR_DIRECTORY, code_page_);
  }
  if (!refused.ok()) {
    ::CloseHandle(handle);
    return refused;
  }
  return reinterpret_cast<FolderHandle>(handle);
}

void Win32FolderOpener::Close(FolderHandle folder) {
  ::CloseHandle(reinterpret_cast<HANDLE>(folder));
}

bool Win32FolderOpener::SameName(std::wstring_view a, std::wstring_view b) const {
  // Ordinal comparison pairs single UTF-16 units, so names of different lengths cannot match.
  return a.size() == b.size() &&
         ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace zandrel
