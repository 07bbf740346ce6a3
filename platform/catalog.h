#pragma once

#include <span>
#include <string_view>

#include "platform/language.h"

namespace zandrel {

// One entry of a catalog: a text as written (the msgid of its .po files) and its form in one
// language (the msgstr; empty where the .po file leaves it untranslated).
struct CatalogEntry {
  std::string_view written;
  std::string_view translated;
};

// One layer's texts in Japanese and English, generated from its .po files (po/<layer>/).
struct Catalog {
  std::span<const CatalogEntry> japanese;
  std::span<const CatalogEntry> english;
};

// The process's language, chosen by the front end once, before any text is used; as written
// until then.
void SetTextLanguage(Language language);
Language TextLanguage();

// `written` in `language` by `catalog`, in UTF-8; `written` itself when as written or when the
// catalog has no form of it.
std::string_view Translate(const Catalog& catalog, Language language, std::string_view written);

// One of a layer's texts: it reads, in the system code page (SystemText), in the process's
// language.
class CatalogText {
 public:
  constexpr CatalogText(const Catalog& catalog, std::string_view written)
      : catalog_(&catalog), written_(written) {}

  // The text in the process's language, in the system code page.
  operator std::string_view() const;  // NOLINT(google-explicit-constructor): a text reads as one
  std::string_view view() const { return *this; }
  std::size_t size() const { return view().size(); }
  const char* data() const { return view().data(); }

  // The text as written, the key of the catalog.
  constexpr std::string_view written() const { return written_; }

  friend bool operator==(const CatalogText& a, std::string_view b) { return a.view() == b; }

 private:
  const Catalog* catalog_;
  std::string_view written_;
};

}  // namespace zandrel
