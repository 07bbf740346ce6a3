#include <windows.h>

#include <cstdlib>
#include <string_view>

#include "platform/language.h"

namespace zandrel {

Language UserLanguage() {
  // As gettext does, LANGUAGE (its first entry) decides where it is set: a POSIX shell or Wine;
  // else the user's UI language.
  if (const char* language = std::getenv("LANGUAGE"); language != nullptr && *language != '\0') {
    const std::string_view list = language;
    return LanguageOfLocaleName(list.substr(0, list.find(':')));
  }
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::kJapanese
                                                                    : Language::kEnglish;
}

}  // namespace zandrel
