/*
 * Supplies the POSIX file system and the settings store over it, reporting a missing settings file
 * as ok so that only other read failures reach the caller.
 */
#include "platform/default_platform.h"
#include "platform/ini_settings_store.h"
#include "platform/posix/posix_file_system.h"

namespace zandrel {

std::unique_ptr<FileSystem> DefaultFileSystem() { return std::make_unique<PosixFileSystem>(); }

OpenedSettings OpenSettingsStore(const std::string& path) {
  auto store = std::make_unique<IniSettingsStore>(DefaultFileSystem(), path);
  Status read =
      store->read_status().code() == FsCode::kNotFound ? Status::Ok() : store->read_status();
  return {std::move(store), std::move(read)};
}

}  // namespace zandrel
