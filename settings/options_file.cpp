#include "settings/options_file.h"

#include <algorithm>

#include "settings/pattern_limit.h"

namespace zandrel {
namespace {

// Indexed by UnlistedChoice, so the order must follow the enumerators: "text" at index 2 is kText.
constexpr std::string_view kUnlistedNames[] = {"skip", "copy", "text"};

// What GetString gives for a key that is not there: no value can hold a line break.
constexpr std::string_view kMissing = "\n";

std::string PatternKey(std::size_t index) {
  return std::string(kPatternKeyPrefix) + std::to_string(index);
}

// The count of patterns section Options gives, at most kMaxPatternsPerFile.
std::size_t PatternCount(const SettingsStore& store) {
  const int count = store.GetInt(kOptionsSection, kPatternCountKey, 0);
  return count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), kMaxPatternsPerFile);
}

}  // namespace

WindowOptions LoadOptions(const SettingsStore& store) {
  WindowOptions options;
  const std::string unlisted = store.GetString(kOptionsSection, kUnlistedKey, "skip");
  for (std::size_t i = 0; i < std::size(kUnlistedNames); ++i) {
    if (unlisted == kUnlistedNames[i]) options.unlisted = static_cast<UnlistedChoice>(i);
  }
  options.include_vcs = store.GetInt(kOptionsSection, kIncludeVcsKey, 0) == 1;
  options.exclude_build = store.GetInt(kOptionsSection, kExcludeBuildKey, 0) == 1;
  options.title_case = store.GetInt(kOptionsSection, kTitleCaseKey, 0) == 1;
  options.code_page = store.GetString(kOptionsSection, kCodePageKey, "");
  if (std::string language = store.GetString(kOptionsSection, kLanguageKey, "");
      language == "ja" || language == "en") {
    options.language = std::move(language);
  }
  // The keys that are there, up to the count and the cap: a count alone allocates nothing.
  const std::size_t count = PatternCount(store);
  for (std::size_t i = 1; i <= count; ++i) {
    std::string pattern = store.GetString(kOptionsSection, PatternKey(i), kMissing);
    if (pattern == kMissing) break;
    if (!pattern.empty()) options.exclude_patterns.push_back(std::move(pattern));
  }
  return options;
}

bool WriteOptions(SettingsStore& store, const WindowOptions& options) {
  bool ok = store.WriteString(kOptionsSection, kUnlistedKey,
                              kUnlistedNames[static_cast<int>(options.unlisted)]);
  ok = store.WriteInt(kOptionsSection, kIncludeVcsKey, options.include_vcs ? 1 : 0) && ok;
  ok = store.WriteInt(kOptionsSection, kExcludeBuildKey, options.exclude_build ? 1 : 0) && ok;
  ok = store.WriteInt(kOptionsSection, kTitleCaseKey, options.title_case ? 1 : 0) && ok;
  // Only a code page chosen is written: a file without the key keeps the system's default.
  if (!options.code_page.empty() || !store.GetString(kOptionsSection, kCodePageKey, "").empty()) {
    ok = store.WriteString(kOptionsSection, kCodePageKey, options.code_page) && ok;
  }
  // Likewise only a language chosen: without the key the window follows the user's.
  if (!options.language.empty() || !store.GetString(kOptionsSection, kLanguageKey, "").empty()) {
    ok = store.WriteString(kOptionsSection, kLanguageKey, options.language) && ok;
  }
  const std::size_t old_count = PatternCount(store);
  const std::size_t count = std::min(options.exclude_patterns.size(), kMaxPatternsPerFile);
  ok = store.WriteInt(kOptionsSection, kPatternCountKey, static_cast<int>(count)) && ok;
  for (std::size_t i = 1; i <= count; ++i) {
    ok = store.WriteString(kOptionsSection, PatternKey(i), options.exclude_patterns[i - 1]) && ok;
  }
  // The patterns left from a longer list are emptied; no key is made for them.
  for (std::size_t i = count + 1; i <= old_count; ++i) {
    const std::string old = store.GetString(kOptionsSection, PatternKey(i), kMissing);
    if (old == kMissing) break;
    if (!old.empty()) ok = store.WriteString(kOptionsSection, PatternKey(i), "") && ok;
  }
  return ok;
}

}  // namespace zandrel
