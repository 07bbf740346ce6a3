/*
 * Checks a message catalog in two passes that tests can call separately, one for completeness and
 * matching places, one for which texts must stay unchanged. Both walk the Japanese and the English
 * entries and report through EXPECT macros, so one bad entry does not hide the next.
 */
#include "tests/support/catalog_check.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace zandrel::testing {

// The "%s" and "%d" places of `text`, in order.
std::string Places(std::string_view text) {
  std::string places;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '%' && (text[i + 1] == 's' || text[i + 1] == 'd')) places += text[++i];
  }
  return places;
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    // Where char is signed, a byte such as 0xE3 is negative and would pass as ASCII without the
    // cast.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

void ExpectEveryTextInBothLanguages(const Catalog& catalog) {
  std::set<std::string_view> japanese_ids, english_ids;
  for (const auto& [forms, ids] :
       {std::pair{catalog.japanese, &japanese_ids}, std::pair{catalog.english, &english_ids}}) {
    for (const CatalogEntry& entry : forms) {
      if (entry.written.empty()) continue;  // the .po file's header
      SCOPED_TRACE(std::string(entry.written));
      EXPECT_TRUE(ids->insert(entry.written).second) << "given twice";
      EXPECT_FALSE(entry.translated.empty());
      EXPECT_EQ(Places(entry.translated), Places(entry.written));
    }
  }
  // Catches a text present in one language but absent from the other, which the loop above cannot
  // notice.
  EXPECT_EQ(japanese_ids, english_ids);
}

void ExpectOriginalJapaneseAndEnglishThroughout(const Catalog& catalog) {
  for (const CatalogEntry& entry : catalog.japanese) {
    SCOPED_TRACE(std::string(entry.written));
    if (!IsAscii(entry.written)) {
      EXPECT_EQ(entry.translated, entry.written);
    }
  }
  for (const CatalogEntry& entry : catalog.english) {
    // The header's empty text counts as ASCII, so without this skip its form would have to be
    // empty too.
    if (entry.written.empty()) continue;
    SCOPED_TRACE(std::string(entry.written));
    EXPECT_TRUE(IsAscii(entry.translated));
    if (IsAscii(entry.written)) {
      EXPECT_EQ(entry.translated, entry.written);
    }
  }
}

}  // namespace zandrel::testing
