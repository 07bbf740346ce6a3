#include "settings/options_file.h"

#include <algorithm>

namespace zandrel {
namespace {

constexpr std::string_view kUnlistedNames[] = {"skip", "copy", "text"};

std::string PatternKey(int index) { return std::string(kPatternKeyPrefix) + std::to_string(index); }

}  // namespace

WindowOptions LoadOptions(const SettingsStore& store) {
  WindowOptions options;
  const std::string unlisted = store.GetString(kOptionsSection, kUnlistedKey, "skip");
  for (std::size_t i = 0; i < std::size(kUnlistedNames); ++i) {
    if (unlisted == kUnlistedNames[i]) options.unlisted = static_cast<UnlistedChoice>(i);
  }
  options.exclude_vcs = store.GetInt(kOptionsSection, kExcludeVcsKey, 0) == 1;
  options.exclude_build = store.GetInt(kOptionsSection, kExcludeBuildKey, 0) == 1;
  options.code_page = store.GetString(kOptionsSection, kCodePageKey, "");
  const int count = std::clamp(store.GetInt(kOptionsSection, kPatternCountKey, 0), 0, 10000);
  for (int i = 1; i <= count; ++i) {
    std::string pattern = store.GetString(kOptionsSection, PatternKey(i), "");
    if (!pattern.empty()) options.exclude_patterns.push_back(std::move(pattern));
  }
  return options;
}

bool WriteOptions(SettingsStore& store, const WindowOptions& options) {
  bool ok = store.WriteString(kOptionsSection, kUnlistedKey,
                              kUnlistedNames[static_cast<int>(options.unlisted)]);
  ok = store.WriteInt(kOptionsSection, kExcludeVcsKey, options.exclude_vcs ? 1 : 0) && ok;
  ok = store.WriteInt(kOptionsSection, kExcludeBuildKey, options.exclude_build ? 1 : 0) && ok;
  // Only a code page chosen is written: a file without the key keeps the system's default.
  if (!options.code_page.empty() || !store.GetString(kOptionsSection, kCodePageKey, "").empty()) {
    ok = store.WriteString(kOptionsSection, kCodePageKey, options.code_page) && ok;
  }
  const int old_count = std::clamp(store.GetInt(kOptionsSection, kPatternCountKey, 0), 0, 10000);
  const int count = static_cast<int>(options.exclude_patterns.size());
  ok = store.WriteInt(kOptionsSection, kPatternCountKey, count) && ok;
  for (int i = 1; i <= count; ++i) {
    ok = store.WriteString(kOptionsSection, PatternKey(i), options.exclude_patterns[i - 1]) && ok;
  }
  for (int i = count + 1; i <= old_count; ++i) {
    ok = store.WriteString(kOptionsSection, PatternKey(i), "") && ok;
  }
  return ok;
}

}  // namespace zandrel
