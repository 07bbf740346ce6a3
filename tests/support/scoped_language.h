#pragma once

#include "platform/catalog.h"

namespace zandrel::testing {

// Sets the texts' language for a test's scope and puts back the one before it.
class ScopedTextLanguage {
 public:
  explicit ScopedTextLanguage(Language language) : before_(TextLanguage()) {
    SetTextLanguage(language);
  }
  ~ScopedTextLanguage() { SetTextLanguage(before_); }
  ScopedTextLanguage(const ScopedTextLanguage&) = delete;
  ScopedTextLanguage& operator=(const ScopedTextLanguage&) = delete;

 private:
  Language before_;
};

}  // namespace zandrel::testing
