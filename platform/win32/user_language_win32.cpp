#include <windows.h>

#include <cstdlib>

#include "platform/language.h"

namespace zandrel {

Language UserLanguage() {
  // As gettext does, LANGUAGE decides where it is set (a POSIX shell, Wine); else the user's UI
  // language.
  if (const std::optional<Language> listed = LanguageOfLanguageList(std::getenv("LANGUAGE"))) {
    return *listed;
  }
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::kJapanese
                                                                    : Language::kEnglish;
}

}  // namespace zandrel
