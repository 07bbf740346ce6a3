#pragma once

#include <optional>
#include <string_view>

namespace zandrel {

// The language of the program's texts: as written (the original texts in Japanese, the added
// ones in English), Japanese throughout, or English throughout.
enum class Language { kAsWritten, kJapanese, kEnglish };

// The language a POSIX locale name gives: "ja..." Japanese; "", "C", "C.UTF-8" (any codeset of
// C) or "POSIX" as written; any other name English.
Language LanguageOfLocaleName(std::string_view name);

// The language of the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty (each may
// be null); as written when none is.
Language LanguageOfLocaleVariables(const char* lc_all, const char* lc_messages, const char* lang);

// The language of gettext's LANGUAGE variable `list` (names split by ':'): its first name's, as
// LanguageOfLocaleName gives it; nullopt when `list` is null or empty.
std::optional<Language> LanguageOfLanguageList(const char* list);

// The language `name` gives ("ja" or "en", as --lang and the options file name them); nullopt for
// any other name.
std::optional<Language> ParseLanguageName(std::string_view name);

// The user's language: on POSIX from the locale's variables, on Windows from the user's UI
// language (Japanese, else English).
Language UserLanguage();

}  // namespace zandrel
