#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace zandrel {

// Which spellings of `from` a conversion replaces.
enum class FormsRule {
  kAsTyped,         // `from` alone, in its case forms
  kSeparatorForms,  // besides, `from` with its separators dropped and with them made '_'
};

// The most forms NameFormsOf gives.
inline constexpr std::size_t kMaxForms = 3;

// One spelling of `from`, and the same spelling of `to` that replaces it.
struct NameForm {
  std::string from, to;
  friend bool operator==(const NameForm&, const NameForm&) = default;
};

// True for the characters that separate the words of a name: '-', '_', '.', blank and tab.
constexpr bool IsNameSeparator(char c) {
  return c == '-' || c == '_' || c == '.' || c == ' ' || c == '\t';
}

// The forms replaced under `rule`: `from` itself first, then (kSeparatorForms) `from` with every
// separator dropped, then with every separator made '_', each replaced by `to` spelled the same
// way. A form that is empty or equal to an earlier one is left out: its text is one pattern.
// Both are text in `code_page`, walked character by character.
std::vector<NameForm> NameFormsOf(std::string_view to, std::string_view from, FormsRule rule,
                                  const CodePage& code_page = CodePage::kUtf8);

// Replacements of each form, by its place in NameFormsOf, over a whole drop; Add may be called
// from several threads at once.
class FormTally {
 public:
  void Add(std::size_t form, long count) {
    counts_[form].fetch_add(count, std::memory_order_relaxed);
  }
  long count(std::size_t form) const { return counts_[form].load(std::memory_order_relaxed); }

 private:
  std::array<std::atomic<long>, kMaxForms> counts_{};
};

// Which forms a conversion replaces, and where it counts their replacements (null: nowhere).
struct FormsChoice {
  FormsRule rule = FormsRule::kAsTyped;
  FormTally* tally = nullptr;
};

}  // namespace zandrel
