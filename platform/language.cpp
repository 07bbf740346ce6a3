/*
 * Maps locale names, the locale variables, gettext's list and plain language names to one of three
 * languages by comparing text; the readers of the variables and the list leave the decision to
 * LanguageOfLocaleName().
 */
#include "platform/language.h"

namespace zandrel {

Language LanguageOfLocaleName(std::string_view name) {
  if (name.substr(0, 2) == "ja") return Language::kJapanese;
  if (name.empty() || name == "C" || name == "POSIX" || name.substr(0, 2) == "C.") {
    return Language::kAsWritten;
  }
  return Language::kEnglish;
}

Language LanguageOfLocaleVariables(const char* lc_all, const char* lc_messages, const char* lang) {
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (value != nullptr && *value != '\0') return LanguageOfLocaleName(value);
  }
  return Language::kAsWritten;
}

std::optional<Language> LanguageOfLanguageList(const char* list) {
  if (list == nullptr || *list == '\0') return std::nullopt;
  const std::string_view names = list;
  // Without a ':' find() gives npos and the whole list is the name; "ja:en" gives "ja".
  return LanguageOfLocaleName(names.substr(0, names.find(':')));
}

std::optional<Language> ParseLanguageName(std::string_view name) {
  if (name == "ja") return Language::kJapanese;
  if (name == "en") return Language::kEnglish;
  return std::nullopt;
}

}  // namespace zandrel
