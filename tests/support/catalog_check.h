#pragma once

#include <string>
#include <string_view>

#include "platform/catalog.h"

namespace zandrel::testing {

// The "%s" and "%d" places of `text`, in order ("ssd").
std::string Places(std::string_view text);

// Whether every byte of `text` is ASCII.
bool IsAscii(std::string_view text);

// Each text of `catalog` once in each language, with a form that is not empty and holds the same
// places in the same order.
void ExpectEveryTextInBothLanguages(const Catalog& catalog);

// The Japanese form of each Japanese text is that text, byte for byte; each English form is ASCII,
// and that of an English text is that text.
void ExpectOriginalJapaneseAndEnglishThroughout(const Catalog& catalog);

}  // namespace zandrel::testing
