/*
 * Picks the path of the settings file from the environment, without checking that the file exists.
 * Candidate folders pass through AbsoluteFolder, so an empty or relative value counts as unset and
 * the next source is tried.
 */
#include "platform/posix/settings_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/default_platform.h"

namespace zandrel {
namespace {

constexpr std::string_view kRelativePath = "zandrel/Zandrel.ini";

// `value` without its trailing slashes, when it is an absolute path.
std::optional<std::string> AbsoluteFolder(const char* value) {
  if (value == nullptr || value[0] != '/') return std::nullopt;
  std::string folder = value;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// `folder` must not be empty, as its last character is read. A root folder gets no second slash:
// "/" and ".config" give "/.config".
std::string Join(std::string folder, std::string_view name) {
  if (folder.back() != '/') folder += '/';
  folder += name;
  return folder;
}

std::optional<std::string> HomeOfUser() {
  std::vector<char> buffer(16 * 1024);
  struct passwd entry;
  struct passwd* found = nullptr;
  // A user without an entry gives a result of 0 and a null `found`, so both are tested.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr) {
    return std::nullopt;
  }
  // pw_dir points into `buffer`, so it is copied before the buffer goes.
  return AbsoluteFolder(found->pw_dir);
}

}  // namespace

std::optional<std::string> SettingsPathFor(const char* xdg_config_home, const char* home) {
  if (const auto config = AbsoluteFolder(xdg_config_home)) return Join(*config, kRelativePath);
  if (const auto folder = AbsoluteFolder(home)) {
    return Join(Join(*folder, ".config"), kRelativePath);
  }
  return std::nullopt;
}

// SettingsPathFor() of the environment, HOME falling back to the password database.
std::optional<std::string> DefaultSettingsPath() {
  const char* home = std::getenv("HOME");
  // Declared at this level because `home` may point into it until SettingsPathFor() returns.
  std::optional<std::string> fallback_home;
  if (!AbsoluteFolder(home)) {
    fallback_home = HomeOfUser();
    if (fallback_home) home = fallback_home->c_str();
  }
  return SettingsPathFor(std::getenv("XDG_CONFIG_HOME"), home);
}

}  // namespace zandrel
