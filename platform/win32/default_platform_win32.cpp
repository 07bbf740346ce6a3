#include <windows.h>
#undef CopyFile  // the interface's own name, not the macro of the A/W calls


#include "platform/default_platform.h"
#include "platform/win32/settings_location.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_settings_store.h"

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
  const std::optional<std::wstring> wide = WideOf(path, code_page);
  if (!wide || path.empty()) {
    return {std::make_unique<Win32SettingsStore>(L"", L""),
            Status(FsAction::kRead, FsCode::kSystem, path,
                   "the path is no text in code page " + std::to_string(code_page))};
  }
  // The user's own settings file may still be read from where earlier installations kept it.
  std::wstring read = *wide;
  if (const std::optional<SettingsLocation> location = DefaultSettingsLocation();
      location && location->write == *wide) {
    read = location->read;
  }
  auto store = std::make_unique<Win32SettingsStore>(read, *wide);
  Status status;
  if (store->read_status() == WholeRead::kFailed) {
    const std::string shown = BytesOf(read, code_page).value_or(path);
    status =
        Status(FsAction::kRead, FsCode::kSystem, shown, ErrorText(store->read_error(), code_page));
  }
  return {std::move(store), std::move(status)};
}

}  // namespace zandrel
