/*
 * Works out which file the settings are read from and which they are written to.
 * DefaultSettingsLocation gathers the folders from the system and hands them, with FileExists, to
 * SettingsLocationFor, which makes the choice and looks at the disk only through that function.
 */
#include "platform/win32/settings_location.h"

#include <shlobj.h>
#include <windows.h>

#include "platform/win32/long_path.h"

namespace zandrel {
namespace {

std::wstring Join(std::wstring folder, const wchar_t* name) {
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder + name;
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(ExtendedPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::wstring> Environment(const wchar_t* name) {
  const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD n = ::GetEnvironmentVariableW(name, value.data(), size);
  // The first size counts the closing null and n does not, so a good n is below size. A variable
  // set to nothing gives 0 and counts as unset; a larger n means the value grew between the calls.
  if (n == 0 || n >= size) return std::nullopt;
  value.resize(n);
  return value;
}

}  // namespace

std::optional<SettingsLocation> SettingsLocationFor(const std::optional<std::wstring>& app_data,
                                                    const std::wstring& windows_folder,
                                                    bool (*exists)(const std::wstring&)) {
  if (!app_data || app_data->empty()) return std::nullopt;
  SettingsLocation location;
  location.write = Join(Join(*app_data, L"Zandrel"), L"Zandrel.ini");
  location.read = location.write;
  if (!windows_folder.empty() && !exists(location.write)) {
    const std::wstring legacy = Join(windows_folder, L"Zandrel.ini");
    // Only reading turns to the old file; writes still go to the new one, which is preferred once
    // it exists.
    if (exists(legacy)) location.read = legacy;
  }
  return location;
}

std::optional<SettingsLocation> DefaultSettingsLocation() {
  std::optional<std::wstring> app_data = Environment(L"APPDATA");
  if (!app_data || app_data->empty()) {
    wchar_t folder[MAX_PATH];
    if (SUCCEEDED(
            ::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) {
      app_data = folder;
    }
  }
  std::wstring windows_folder(MAX_PATH, L'\0');
  const UINT n = ::GetWindowsDirectoryW(windows_folder.data(), MAX_PATH);
  // When the buffer is too small, n is the size needed; the name is then emptied, which skips the
  // old file.
  windows_folder.resize(n < MAX_PATH ? n : 0);
  return SettingsLocationFor(app_data, windows_folder, FileExists);
}

}  // namespace zandrel
