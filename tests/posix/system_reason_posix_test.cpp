// The system's reasons in the texts' language: strerror_l in the chosen language's locale where
// it is installed, the C locale's text otherwise.
#include <gtest/gtest.h>
#include <locale.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/status.h"
#include "tests/support/scoped_language.h"

namespace zandrel {
namespace {

using testing::ScopedTextLanguage;

bool Installed(const char* name) {
  // Both categories are needed: LC_MESSAGES picks the language and LC_CTYPE the codeset the text
  // is converted to. A locale that is not installed gives the null locale_t, which must not reach
  // freelocale.
  const locale_t probe = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name, locale_t{});
  if (probe == locale_t{}) return false;
  freelocale(probe);
  return true;
}

TEST(SystemReason, FollowsTheTextsLanguageWhereTheSystemHasIt) {
  // Copied at once, since a later strerror call may overwrite the buffer it returned.
  const std::string c_text = std::strerror(ENOENT);
  {
    const ScopedTextLanguage chosen(Language::kAsWritten);
    EXPECT_EQ(ErrnoReason(ENOENT), c_text);
    EXPECT_EQ(NotFoundReason(), c_text);
  }
  {
    const ScopedTextLanguage chosen(Language::kEnglish);
    EXPECT_EQ(ErrnoReason(ENOENT), c_text);
  }
  // The skip stands after the C-text checks, so those run even without the Japanese locale.
  if (!Installed("ja_JP.UTF-8")) GTEST_SKIP() << "ja_JP.UTF-8 is not installed";
  const ScopedTextLanguage chosen(Language::kJapanese);
  const locale_t japanese = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "ja_JP.UTF-8", locale_t{});
  // Copied before freelocale, after which the returned text may no longer be valid.
  const std::string expected = strerror_l(EACCES, japanese);
  freelocale(japanese);
  EXPECT_EQ(ErrnoReason(EACCES), expected);
  EXPECT_EQ(ErrnoReason(EACCES).find('?'), std::string::npos) << "text in the C locale's codeset";
}

}  // namespace
}  // namespace zandrel
