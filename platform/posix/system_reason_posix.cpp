#include <locale.h>

#include <cerrno>
#include <cstring>

#include "platform/catalog.h"
#include "platform/status.h"

namespace zandrel {
namespace {

// The messages locale of `language` (its UTF-8 text) when it is installed; (locale_t)0 as written
// or when not.
locale_t MessagesLocale(Language language) {
  const char* name = language == Language::kJapanese  ? "ja_JP.UTF-8"
                     : language == Language::kEnglish ? "en_US.UTF-8"
                                                      : nullptr;
  return name == nullptr ? locale_t{}
                         : newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name, locale_t{});
}

}  // namespace

std::string ErrnoReason(int error) {
  const locale_t messages = MessagesLocale(TextLanguage());
  if (messages == locale_t{}) return std::strerror(error);
  std::string reason = strerror_l(error, messages);
  freelocale(messages);
  return reason;
}

std::string NotFoundReason() { return ErrnoReason(ENOENT); }

}  // namespace zandrel
