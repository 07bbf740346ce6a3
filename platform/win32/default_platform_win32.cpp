#include <windows.h>
#undef CopyFile  // the interface's own name, not the macro of the A/W calls

#include "platform/default_platform.h"
#include "platform/ini_settings_store.h"
#include "platform/win32/settings_location.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"

namespace zandrel {

std::unique_ptr<FileSystem> DefaultFileSystem() {
  // An entry whose name the code page cannot spell is listed refused: the walk reports it.
  return std::make_unique<Win32FileSystem>(SystemCodePage(), nullptr);
}

std::optional<std::string> DefaultSettingsPath() {
  const std::optional<SettingsLocation> location = DefaultSettingsLocation();
  if (!location) return std::nullopt;
  return BytesOf(location->write, SystemCodePage());
}

OpenedSettings OpenSettingsStore(const std::string& path) {
  const unsigned code_page = SystemCodePage();
  // The user's own settings file may still be read from where earlier installations kept it.
  std::string read = path;
  const std::optional<std::wstring> wide = WideOf(path, code_page);
  if (const std::optional<SettingsLocation> location = DefaultSettingsLocation();
      wide && location && location->write == *wide) {
    read = BytesOf(location->read, code_page).value_or(path);
  }
  auto store = std::make_unique<IniSettingsStore>(DefaultFileSystem(), read, path);
  Status status =
      store->read_status().code() == FsCode::kNotFound ? Status::Ok() : store->read_status();
  return {std::move(store), std::move(status)};
}

}  // namespace zandrel
