// Win32FileSystem::ReplaceWhole: the settings file's atomic, durable replacement.
#include <windows.h>
#undef CopyFile

#include <algorithm>

#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"

namespace zandrel {
namespace {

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
  const std::wstring parent = FolderOf(folder);
  if (parent != folder && parent.size() > 7) {  // above "\\?\C:\" there is nothing to make
    if (const DWORD error = CreateFolders(parent); error != 0) return error;
  }
  if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    return ::GetLastError();
  }
  return IsFolder(folder) ? 0 : ERROR_DIRECTORY;
}

// Writes `bytes` to a fresh temporary beside `destination`, flushed to the disk, and moves it
// over it with write-through; 0 or the system's error code, no temporary left either way.
DWORD Replace(const std::wstring& destination, std::string_view bytes) {
  if (const DWORD error = CreateFolders(FolderOf(destination)); error != 0) return error;
  if (IsFolder(destination)) return ERROR_DIRECTORY;
  // A fresh name beside the file, taken only if nobody has it.
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring temp;
  for (unsigned attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
    temp = destination + L"." + std::to_wstring(::GetCurrentProcessId()) + L"." +
           std::to_wstring(::GetTickCount() + attempt) + L".tmp";
    handle = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE &&
        (::GetLastError() != ERROR_FILE_EXISTS || attempt == 100)) {
      return ::GetLastError();
    }
  }
  DWORD error = 0;
  for (std::string_view rest = bytes; !rest.empty() && error == 0;) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1u << 30));
    if (!::WriteFile(handle, rest.data(), chunk, &written, nullptr) || written == 0) {
      error = ::GetLastError();
      if (error == 0) error = ERROR_WRITE_FAULT;
    }
    rest.remove_prefix(written);
  }
  if (error == 0 && !::FlushFileBuffers(handle)) error = ::GetLastError();
  if (!::CloseHandle(handle) && error == 0) error = ::GetLastError();
  if (error == 0 && !::MoveFileExW(temp.c_str(), destination.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = ::GetLastError();
  }
  if (error != 0) ::DeleteFileW(temp.c_str());
  return error;
}

}  // namespace

Status Win32FileSystem::ReplaceWhole(const std::string& path, std::string_view bytes) {
  const std::optional<std::wstring> wide = WideOf(path, code_page_);
  if (!wide || path.empty()) {
    return Status(FsAction::kWrite, FsCode::kSystem, path,
                  "the path is no text in code page " + std::to_string(code_page_));
  }
  const DWORD error = Replace(ExtendedPath(*wide), bytes);
  if (error == 0) return Status::Ok();
  const FsCode code = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                          ? FsCode::kNotFound
                          : FsCode::kSystem;
  return Status(FsAction::kWrite, code, path, ErrorText(error, code_page_));
}

}  // namespace zandrel
