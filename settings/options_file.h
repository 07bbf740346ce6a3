#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_store.h"

namespace zandrel {

// Section Options of the settings file: the desktop program's choices beyond the file-type
// table. Readers that know only Rename and Files pass it by.
inline constexpr std::string_view kOptionsSection = "Options";
inline constexpr std::string_view kUnlistedKey = "unlisted";              // skip, copy or text
inline constexpr std::string_view kIncludeVcsKey = "include_vcs";         // 0 or 1
inline constexpr std::string_view kExcludeBuildKey = "exclude_build";     // 0 or 1
inline constexpr std::string_view kTitleCaseKey = "title_case";           // 0 or 1
inline constexpr std::string_view kPatternCountKey = "exclude_patterns";  // how many follow
inline constexpr std::string_view kPatternKeyPrefix = "exclude";          // exclude1, exclude2, ...
inline constexpr std::string_view kCodePageKey = "code_page";  // a number, bytes, or "": default
inline constexpr std::string_view kLanguageKey = "language";   // ja, en, or "": the user's

// What the desktop program does with files the table does not list.
enum class UnlistedChoice { kSkip, kCopy, kText };

// The choices kept in section Options; the defaults are the table's rules alone.
struct WindowOptions {
  UnlistedChoice unlisted = UnlistedChoice::kSkip;
  bool include_vcs = false;  // folders of version control copied whole; by default left out
  bool exclude_build = false;
  std::vector<std::string> exclude_patterns;  // gitignore patterns, one each, in order
  bool title_case = false;                    // FROM's title form becomes TO's without a question
  // The code page of text that is neither UTF-16 nor UTF-8, as written: a number, "bytes", or
  // empty for the system's default.
  std::string code_page;
  // The texts' language from the next start: "ja", "en", or empty for the user's language.
  std::string language;

  friend bool operator==(const WindowOptions&, const WindowOptions&) = default;
};

// Reads section Options; a missing key or a value it does not know gives that choice's default.
// A pattern keeps no blanks at its ends (the file's values lose them). The patterns are those of
// the keys exclude1, exclude2, ... up to the count, the first missing key or kMaxPatternsPerFile;
// empty ones are passed by.
WindowOptions LoadOptions(const SettingsStore& store);

// Writes every choice to section Options, the first kMaxPatternsPerFile patterns under the count,
// and empties the pattern keys of the old count beyond the new one that are there, without
// flushing the store; false when a value could not be stored.
bool WriteOptions(SettingsStore& store, const WindowOptions& options);

}  // namespace zandrel
