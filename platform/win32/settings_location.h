#pragma once

#include <optional>
#include <string>

namespace zandrel {

// Where the settings file is read from and written to.
struct SettingsLocation {
  std::wstring read;   // the file read at start
  std::wstring write;  // the file that writes replace
};

// The settings file for the given %APPDATA% (nullopt or empty when unset) and Windows folder:
// written to %APPDATA%\Zandrel\Zandrel.ini, and read from there, unless that file is missing and
// the Windows folder holds a Zandrel.ini (where earlier installations kept it), which is then
// read. `exists` tells whether a file is there. nullopt when %APPDATA% is unknown.
std::optional<SettingsLocation> SettingsLocationFor(const std::optional<std::wstring>& app_data,
                                                    const std::wstring& windows_folder,
                                                    bool (*exists)(const std::wstring&));

// SettingsLocationFor() of this process's %APPDATA% (the user's roaming application-data folder
// when the variable is unset) and Windows folder.
std::optional<SettingsLocation> DefaultSettingsLocation();

}  // namespace zandrel
