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

// Where a form's replacements were made.
enum class FormPlace {
  kName,      // in names of files and folders
  kContents,  // in the contents of files
};

// Replacements of each form, by its place in NameFormsOf, over a whole drop, names and contents
// apart; Add may be called from several threads at once.
class FormTally {
 public:
  void Add(std::size_t form, long count, FormPlace place) {
    Counts(place)[form].fetch_add(count, std::memory_order_relaxed);
  }
  // The replacements of `form` in names and contents together.
  long count(std::size_t form) const {
    return count(form, FormPlace::kName) + count(form, FormPlace::kContents);
  }
  long count(std::size_t form, FormPlace place) const {
    return Counts(place)[form].load(std::memory_order_relaxed);
  }

 private:
  using PerForm = std::array<std::atomic<long>, kMaxForms>;
  PerForm& Counts(FormPlace place) { return place == FormPlace::kName ? names_ : contents_; }
  const PerForm& Counts(FormPlace place) const {
    return place == FormPlace::kName ? names_ : contents_;
  }

  PerForm names_{};
  PerForm contents_{};
};

// Which forms a conversion replaces, and where it counts their replacements (null: nowhere).
struct FormsChoice {
  FormsRule rule = FormsRule::kAsTyped;
  FormTally* tally = nullptr;
};

}  // namespace zandrel
