/*
 * Reads a file of limited size into memory, and replaces a file by way of a temporary that is
 * complete before it takes the file's name. Both calls first turn the path into its extended form
 * and report failures as Windows error codes. A replacement makes the folder, writes the
 * temporary, flushes, closes and moves it, in that order; after a failed write or flush the handle
 * is still closed and the temporary deleted.
 */
#include "platform/win32/win32_whole_file.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/win32/long_path.h"

namespace zandrel {
namespace {

constexpr std::size_t kMaxSize = 16 * 1024 * 1024;

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates `folder` and its missing parents; 0 when it is a folder afterwards.
DWORD CreateFolders(const std::wstring& folder) {
  if (IsFolder(folder)) return 0;
  // For "\\?\C:\a\b" the parent has 8 characters and is made first; its own parent, "\\?\C:", has
  // 6 and ends the recursion.
  const std::wstring parent = FolderOf(folder);
  if (parent != folder && parent.size() > 7) {  // above "\\?\C:\" there is nothing to make
    if (const DWORD error = CreateFolders(parent); error != 0) return error;
  }
  // A folder made by another process in the meantime is no error; a file of that name gives the
  // same code and is caught by the check below.
  if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    return ::GetLastError();
  }
  return IsFolder(folder) ? 0 : ERROR_DIRECTORY;
}

}  // namespace

WholeFileBytes ReadWholeFileW(const std::wstring& path) {
  WholeFileBytes file;
  const std::wstring wide = ExtendedPath(path);
  HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) && !IsFolder(wide)) {
      return file;
    }
    file.status = WholeRead::kFailed;
    // Opening a folder without backup semantics fails with an access error, so the clearer code is
    // given instead.
    file.error = IsFolder(wide) ? ERROR_DIRECTORY : error;
    return file;
  }
  file.status = WholeRead::kRead;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(handle, &size)) {
    file = {WholeRead::kFailed, {}, ::GetLastError()};
  } else if (static_cast<unsigned long long>(size.QuadPart) > kMaxSize) {
    file = {WholeRead::kFailed, {}, ERROR_FILE_TOO_LARGE};
  } else {
    std::vector<char> buffer(64 * 1024);
    for (;;) {
      DWORD read = 0;
      if (!::ReadFile(handle, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
        file = {WholeRead::kFailed, {}, ::GetLastError()};
        break;
      }
      if (read == 0) break;
      file.bytes.append(buffer.data(), read);
      // Others may write to the file while it is read, so the size found above is no bound and the
      // limit is checked after each block.
      if (file.bytes.size() > kMaxSize) {
        file = {WholeRead::kFailed, {}, ERROR_FILE_TOO_LARGE};
        break;
      }
    }
  }
  ::CloseHandle(handle);
  return file;
}

unsigned long ReplaceWholeFileW(const std::wstring& path, std::string_view bytes) {
  const std::wstring destination = ExtendedPath(path);
  const std::wstring folder = FolderOf(destination);
  if (const DWORD error = CreateFolders(folder); error != 0) return error;
  if (IsFolder(destination)) return ERROR_DIRECTORY;

  // A fresh name beside the file, taken only if nobody has it.
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring temp;
  for (unsigned attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
    temp = destination + L"." + std::to_wstring(::GetCurrentProcessId()) + L"." +
           std::to_wstring(::GetTickCount() + attempt) + L".tmp";
    handle = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a name already taken is worth another try, with the next number; the 101st failure
    // returns the error.
    if (handle == INVALID_HANDLE_VALUE &&
        (::GetLastError() != ERROR_FILE_EXISTS || attempt == 100)) {
      return ::GetLastError();
    }
  }
  DWORD error = 0;
  for (std::string_view rest = bytes; !rest.empty() && error == 0;) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1u << 30));
    // A call that succeeds but writes nothing counts as an error too, or the loop would never end.
    if (!::WriteFile(handle, rest.data(), chunk, &written, nullptr) || written == 0) {
      error = ::GetLastError();
      if (error == 0) error = ERROR_WRITE_FAULT;
    }
    rest.remove_prefix(written);
  }
  // The data must be on the disk before the move, or a crash could leave the file's name on
  // incomplete contents.
  if (error == 0 && !::FlushFileBuffers(handle)) error = ::GetLastError();
  // Closing comes before the move because the handle shares nothing, and an open one would block
  // the renaming.
  if (!::CloseHandle(handle) && error == 0) error = ::GetLastError();
  if (error == 0 && !::MoveFileExW(temp.c_str(), destination.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = ::GetLastError();
  }
  if (error != 0) ::DeleteFileW(temp.c_str());
  return error;
}

}  // namespace zandrel
