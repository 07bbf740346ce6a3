/*
 * Each read of a CatalogText loads the shared language choice, looks the written text up through
 * Translate and hands the outcome to SystemText, so a later SetTextLanguage changes what existing
 * objects read.
 */
#include "platform/catalog.h"

#include <atomic>

#include "platform/system_text.h"

namespace zandrel {
namespace {

// The one process-wide choice, beside SystemText's converted texts.
std::atomic<Language> chosen_language{Language::kAsWritten};

}  // namespace

void SetTextLanguage(Language language) { chosen_language.store(language); }

Language TextLanguage() { return chosen_language.load(); }

std::string_view Translate(const Catalog& catalog, Language language, std::string_view written) {
  if (language == Language::kAsWritten) return written;
  // Any language but as-written and Japanese reads the English entries.
  for (const CatalogEntry& entry :
       language == Language::kJapanese ? catalog.japanese : catalog.english) {
    // The first match ends the scan, even when its translation is empty.
    if (entry.written == written) return entry.translated.empty() ? written : entry.translated;
  }
  return written;
}

CatalogText::operator std::string_view() const {
  return SystemText(Translate(*catalog_, TextLanguage(), written_));
}

}  // namespace zandrel
