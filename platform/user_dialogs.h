#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace zandrel {

// The answers to the variant question; the values are the platform's standard dialog results.
enum class PromptChoice : int {
  kReplaceAll = 1,  // "全置換": this variant and, for the rest of the file, every same variant
  kCancel = 2,      // "ｷｬﾝｾﾙ": cancel the conversion of this file
  kConvert = 6,     // "変換": replace this occurrence
  kSkip = 7,        // "無変換": leave it, and the text up to the next exact occurrence
};

// The answer a dialog result stands for; nullopt for any other value (the question did not open).
constexpr std::optional<PromptChoice> PromptChoiceOf(int value) {
  if (value == 1 || value == 2 || value == 6 || value == 7) return static_cast<PromptChoice>(value);
  return std::nullopt;
}

// Where the variant about to be asked about was met.
struct VariantSite {
  std::string_view file;     // the file being converted
  long line_number = 0;      // 1-based; 0 when not counted (see WantsVariantSites)
  std::string_view line;     // the line, its end included, in the system code page; of a line
                             // longer than a block, its part around the variant
  std::size_t offset = 0;    // of the variant in `line`
  std::string_view variant;  // the spelling asked about
  std::string_view replacement = {};  // what converting it writes (`to` as typed, or its form's)
};

// The two modal exchanges with the user that the core needs.
class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // True when the site of each question should carry its line number (counting costs a pass
  // over the text).
  virtual bool WantsVariantSites() const { return false; }
  // Called just before each VariantPrompt with where its variant was met.
  virtual void ShowVariantSite(const VariantSite& site) { (void)site; }
  // Shows `question` with the four answers and returns the one chosen; nullopt when the question
  // did not open.
  virtual std::optional<PromptChoice> VariantPrompt(std::string_view question) = 0;
  // Shows `text` with a single OK button; returns when the user dismisses it.
  virtual void Notice(std::string_view text) = 0;
};

}  // namespace zandrel
