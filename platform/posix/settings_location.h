#pragma once

#include <optional>
#include <string>

namespace zandrel {

// The settings file for the given XDG_CONFIG_HOME and HOME values (null when unset):
// $XDG_CONFIG_HOME/zandrel/Zandrel.ini, with $HOME/.config when XDG_CONFIG_HOME is unset, empty
// or relative; nullopt when HOME is needed and is unset, empty or relative too.
std::optional<std::string> SettingsPathFor(const char* xdg_config_home, const char* home);

}  // namespace zandrel
