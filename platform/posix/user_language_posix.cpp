/*
 * Hands LC_ALL, LC_MESSAGES and LANG over in that order, null when unset.
 */
#include <cstdlib>

#include "platform/language.h"

namespace zandrel {

Language UserLanguage() {
  return LanguageOfLocaleVariables(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                   std::getenv("LANG"));
}

}  // namespace zandrel
