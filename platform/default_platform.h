#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/settings_store.h"
#include "platform/status.h"

namespace zandrel {

// The file system of the system this program runs on.
std::unique_ptr<FileSystem> DefaultFileSystem();

// Where this user's settings file is read from; nullopt when no location is known.
std::optional<std::string> DefaultSettingsPath();

// A settings store, and what reading its file found.
struct OpenedSettings {
  std::unique_ptr<SettingsStore> store;  // never null; every read gives its fallback on a failure
  Status read;                           // a kRead failure when the file exists but cannot be read
};

// The settings store over the file at `path`, read now (a missing file reads as empty).
OpenedSettings OpenSettingsStore(const std::string& path);

}  // namespace zandrel
