#include <cstring>

#include "platform/default_platform.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_settings_store.h"

namespace zandrel {

std::unique_ptr<FileSystem> DefaultFileSystem() { return std::make_unique<PosixFileSystem>(); }

OpenedSettings OpenSettingsStore(const std::string& path) {
  auto store = std::make_unique<PosixSettingsStore>(path);
  Status read;
  if (store->read_status() == ReadStatus::kFailed) {
    read = Status(FsAction::kRead, FsCode::kSystem, path, std::strerror(store->read_error()));
  }
  return {std::move(store), std::move(read)};
}

}  // namespace zandrel
