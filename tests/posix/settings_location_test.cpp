// Where the settings file lives on POSIX.
#include "platform/posix/settings_location.h"

#include <gtest/gtest.h>

namespace zandrel {
namespace {

// Both variables are passed in as arguments, so the process's environment plays no part. A null
// pointer stands for an unset variable; an empty or relative value counts the same as unset.
TEST(SettingsLocationTest, FollowsXdgConfigHomeThenHome) {
  const struct {
    const char* name;
    const char* xdg_config_home;
    const char* home;
    // No value means that neither variable gives an absolute folder. For "/", dropping the
    // trailing slash leaves nothing before "/zandrel", so the path does not start with two
    // slashes.
    std::optional<std::string> expected;
  } kCases[] = {
      {"XDG_CONFIG_HOME", "/x/cfg", "/home/u", "/x/cfg/zandrel/Zandrel.ini"},
      {"trailing slashes", "/x/cfg//", "/home/u", "/x/cfg/zandrel/Zandrel.ini"},
      {"root", "/", "/home/u", "/zandrel/Zandrel.ini"},
      {"unset: HOME/.config", nullptr, "/home/u", "/home/u/.config/zandrel/Zandrel.ini"},
      {"empty: HOME/.config", "", "/home/u/", "/home/u/.config/zandrel/Zandrel.ini"},
      {"relative: ignored", "cfg", "/home/u", "/home/u/.config/zandrel/Zandrel.ini"},
      {"no home", nullptr, nullptr, std::nullopt},
      {"empty home", "", "", std::nullopt},
      {"relative home", nullptr, "home/u", std::nullopt},
      {"XDG_CONFIG_HOME needs no home", "/x/cfg", nullptr, "/x/cfg/zandrel/Zandrel.ini"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SettingsPathFor(c.xdg_config_home, c.home), c.expected);
  }
}

}  // namespace
}  // namespace zandrel
