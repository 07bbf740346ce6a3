#include <windows.h>
#undef CopyFile  // the interface's own name, not the macro of the A/W calls

#include <cstdio>

#include "platform/default_platform.h"
#include "platform/win32/settings_location.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_settings_store.h"

namespace zandrel {

namespace {

// "name: ", the program's file name without its extension, that starts each line on stderr.
std::string ProgramPrefix() {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), MAX_PATH);
  path.resize(n < MAX_PATH ? n : 0);
  std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
  name = name.substr(0, name.rfind(L'.'));
  return ShownBytesOf(name, SystemCodePage()) + ": ";
}

}  // namespace

std::unique_ptr<FileSystem> DefaultFileSystem() {
  // An entry whose name the code page cannot spell is left out, with its reason on stderr.
  return std::make_unique<Win32FileSystem>(SystemCodePage(), [](const Status& status) {
    const std::string line = ProgramPrefix() + status.ToString() + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  });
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
