#include <windows.h>

#include <cstdlib>

#include "platform/language.h"

namespace zandrel {

Language UserLanguage() {
  // As gettext does on Windows, the locale's variables decide when one is set (a POSIX shell,
  // Wine); else the user's UI language.
  const char* lc_all = std::getenv("LC_ALL");
  const char* lc_messages = std::getenv("LC_MESSAGES");
  const char* lang = std::getenv("LANG");
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (value != nullptr && *value != '\0') {
      return LanguageOfLocaleVariables(lc_all, lc_messages, lang);
    }
  }
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::kJapanese
                                                                    : Language::kEnglish;
}

}  // namespace zandrel
