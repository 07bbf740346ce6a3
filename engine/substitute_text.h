#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/case_forms.h"
#include "engine/name_forms.h"
#include "platform/status.h"
#include "platform/user_dialogs.h"

namespace zandrel {

// The searched string `from` and its replacement `to` with their case forms, computed once per
// conversion. Text is in `code_page`: with lead bytes, an occurrence starts a character and only
// ASCII letters that are characters of their own have a case.
class Pattern {
 public:
  using Unit = char;

  Pattern() = default;
  Pattern(std::string_view to, std::string_view from, const CodePage& code_page = CodePage::kUtf8);

  const std::string& from() const { return from_; }
  const std::string& to() const { return to_; }
  const std::string& lower_to() const { return lower_to_; }
  const std::string& upper_to() const { return upper_to_; }
  const std::string& title_to() const { return title_to_; }
  // `to` as the question's site names it: itself.
  std::string_view to_text() const { return to_; }
  std::size_t from_size() const { return from_.size(); }
  const CodePage& code_page() const { return code_page_; }

  // Leftmost occurrence regardless of case in `text` at or after `pos`; npos when none. `text`
  // and `pos` start characters.
  std::size_t FindAnyCase(std::string_view text, std::size_t pos) const;
  // Leftmost occurrence spelled exactly as `from` at or after `pos`; npos when none.
  std::size_t FindExact(std::string_view text, std::size_t pos) const;
  // The case class of an occurrence.
  CaseClass Classify(std::string_view occurrence) const {
    return chars_ ? ClassifyCase(occurrence, code_page_) : ClassifyCase(occurrence);
  }
  // True when `occurrence` is spelled as the title form of `from`.
  bool IsTitleForm(std::string_view occurrence) const { return occurrence == title_from_; }
  // An occurrence as the bytes put into the question and the notice: itself, or in the system's
  // code page when the text is in another.
  std::string_view VariantText(std::string_view occurrence, std::string& buffer) const {
    return shown_ == nullptr ? occurrence : ShownText(occurrence, buffer);
  }
  // `line` as bytes of the system code page for the site of a question, and the offset there of
  // the unit at `at`: itself, or recoded when the text is in another code page ('?' for a
  // character the system's cannot spell; as it is when it is no text of its own code page).
  std::string_view SiteLine(std::string_view line, std::size_t at, std::string& buffer,
                            std::size_t& offset) const;
  // Makes the questions show this pattern's text, of another code page, in `system`'s.
  void ShowIn(const CodePage& system) { shown_ = std::make_shared<const CodePage>(system); }
  // Makes the questions show this pattern's text as `other`'s are shown.
  void ShowLike(const Pattern& other) { shown_ = other.shown_; }
  // The last start of a character at or before `pos`, walking from `from`, which starts one.
  std::size_t CharStartAtOrBefore(std::string_view text, std::size_t from, std::size_t pos) const {
    if (!chars_) return pos;
    std::size_t i = from;
    while (i < pos) {
      const std::size_t next = i + (code_page_.IsLead(static_cast<unsigned char>(text[i])) ? 2 : 1);
      if (next > pos) break;
      i = next;
    }
    return i;
  }

 private:
  // `text` of this pattern's code page in the system's, into `buffer`; `text` itself when it is
  // no text of this code page.
  std::string_view ShownText(std::string_view text, std::string& buffer) const;

  std::string from_, to_, upper_from_, lower_to_, upper_to_, title_from_, title_to_;
  bool has_letters_ = false;
  bool chars_ = false;  // the code page has lead bytes
  CodePage code_page_;
  std::shared_ptr<const CodePage> shown_;  // the system's code page when the text is in another
};

// The pattern for UTF-8 text from `from` and `to`, bytes of `code_page`; a kConvert / kEncoding
// failure (without a path) when either is no text of the code page.
StatusOr<Pattern> MakeUtf8Pattern(std::string_view to, std::string_view from,
                                  const CodePage& code_page);

// The pattern for text in `target` from `from` and `to`, bytes of `system`; a kConvert /
// kEncoding failure (without a path) when either is no text of `system` or has no spelling in
// `target`.
StatusOr<Pattern> MakeCodePagePattern(std::string_view to, std::string_view from,
                                      const CodePage& system, const CodePage& target);

// The patterns of the forms of `pattern`'s `from` and `to` under `rule` (NameFormsOf), in its
// code page, in the order of NameFormsOf.
std::vector<Pattern> FormPatterns(const Pattern& pattern, FormsRule rule);

// The state of the mixed-case question for one file (or one name).
struct VariantState {
  std::optional<PromptChoice> last_answer;  // replace-all is in force when it holds kReplaceAll
  std::string remembered;                   // the last variant met

  // The state a name conversion starts with: replace-all in force, nothing remembered.
  static VariantState ReplaceAll() { return {PromptChoice::kReplaceAll, {}}; }
};

// How the pass asks about a variant.
enum class Question {
  kSingleFile,  // "入力値以外の'%s'も変換しますか？"
  kFolderFile,  // the folder-mode question, naming the source path
};

// Whom the pass asks, and with which question.
struct PassContext {
  explicit PassContext(UserDialogs& dialogs, Question question = Question::kSingleFile,
                       std::string_view source_path = {})
      : dialogs(dialogs), question(question), source_path(source_path) {}
  UserDialogs& dialogs;
  Question question;
  std::string_view source_path;           // put into the folder-mode question
  std::string_view file_path;             // the file converted, for the site of a question
  long line_number = 0;                   // of the text, when the dialogs want sites; else 0
  TitleCase title = TitleCase::kVariant;  // FROM's title form: a variant, or replaced by TO's
  // Which forms of `from` a file's conversion replaces, and where their replacements are
  // counted; the passes themselves are given their patterns.
  FormsChoice forms;
};

// How a pass ended.
enum class PassResult {
  kDone,       // the whole text was converted
  kCancelled,  // the user answered cancel
  kAborted,    // a second, different variant under replace-all; the notice has been shown
};

// Runs the case-aware substitution over `text` (one line, or one name), appending the converted
// text to `out`; reads and updates `state`, raises `steps` once per step. On a stop, what was
// appended to `out` is incomplete and should be dropped. A question that fails to open three times
// in a row counts as cancel.
PassResult SubstituteText(const Pattern& pattern, std::string_view text, VariantState& state,
                          int& steps, const PassContext& context, std::string& out);

// SubstituteText over several patterns at once (the forms of `from`, none empty): at each
// position the leftmost occurrence among them is replaced, the longest at equal start, and no
// replacement is searched again. Each pattern has its own state in `states` (the question, its
// answers, the abort after kReplaceAll, kSkip keeping the text up to its own next exact
// occurrence); `counts`, when not null, is raised once per replacement of each pattern.
PassResult SubstituteForms(std::span<const Pattern> patterns, std::string_view text,
                           std::span<VariantState> states, int& steps, long* counts,
                           const PassContext& context, std::string& out);

}  // namespace zandrel
