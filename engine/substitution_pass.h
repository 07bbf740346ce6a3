#pragma once

// The case-aware substitution pass over the code units of one text, shared by the byte pass
// (SubstituteText) and the UTF-16 pass (SubstituteUtf16). A pattern type supplies the units and
// their case rules (PassPattern). A pass replaces one pattern, or several (the forms of `from`)
// at once: at each position the leftmost occurrence among them wins, the longest at equal start,
// and what replaced it is never searched again. Each pattern has its own question state, exact
// occurrences and kSkip answer.

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/case_forms.h"
#include "engine/format_text.h"
#include "engine/messages.h"
#include "engine/name_forms.h"
#include "engine/substitute_text.h"

namespace zandrel::pass_detail {

// What a pass needs of a pattern type: its code units and their case rules. A pattern may also
// have SplitsCharacter(text, i), whether a cut before `i` splits a character.
template <typename P>
concept PassPattern = requires(const P& pattern, std::basic_string_view<typename P::Unit> text,
                               std::size_t pos, std::string& buffer, std::size_t& offset) {
  typename P::Unit;  // the code unit (char or char16_t)
  // Units of `from`.
  { pattern.from_size() } -> std::convertible_to<std::size_t>;
  // The leftmost occurrence at or after `pos`, or npos.
  { pattern.FindAnyCase(text, pos) } -> std::convertible_to<std::size_t>;
  { pattern.FindExact(text, pos) } -> std::convertible_to<std::size_t>;
  // Which kinds of ASCII letters an occurrence holds.
  { pattern.Classify(text) } -> std::same_as<CaseClass>;
  // The replacements, as units.
  { pattern.to() } -> std::convertible_to<std::basic_string_view<typename P::Unit>>;
  { pattern.lower_to() } -> std::convertible_to<std::basic_string_view<typename P::Unit>>;
  { pattern.upper_to() } -> std::convertible_to<std::basic_string_view<typename P::Unit>>;
  { pattern.title_to() } -> std::convertible_to<std::basic_string_view<typename P::Unit>>;
  // Whether an occurrence is spelled as `from`'s title form.
  { pattern.IsTitleForm(text) } -> std::convertible_to<bool>;
  // An occurrence as bytes of the system code page, and `to` as such bytes.
  { pattern.VariantText(text, buffer) } -> std::convertible_to<std::string_view>;
  { pattern.to_text() } -> std::convertible_to<std::string_view>;
  // A line as such bytes, and in `offset` where the unit at `pos` lands.
  { pattern.SiteLine(text, pos, buffer, offset) } -> std::convertible_to<std::string_view>;
  // The last start of a character at or before a position, walking from one that starts one.
  { pattern.CharStartAtOrBefore(text, pos, pos) } -> std::convertible_to<std::size_t>;
};

inline constexpr int kOpenAttempts = 3;

inline std::string QuestionText(const PassContext& context, std::string_view variant) {
  if (context.question == Question::kFolderFile) {
    return FormatText(engine_text::kFolderQuestion, {context.source_path, variant});
  }
  return FormatText(engine_text::kSingleFileQuestion, {variant});
}

// How a pass gets its line: whole, or, when it is longer than a block, in windows.
enum class PassShape { kWholeLines, kWindows };

// How many patterns a pass replaces: one, or several forms of `from` at once.
enum class FormCount { kOne, kMany };

// The patterns of a pass (at most kMaxForms), each with its question state and, with several, a
// count of its replacements (null: not counted).
template <PassPattern PatternType>
struct PassPatterns {
  std::span<const PatternType> patterns;
  std::span<VariantState> states;
  long* counts = nullptr;
};

// The leftmost occurrence regardless of case among several patterns over one text, the longest
// at equal start. Each pattern's last find is kept while it lies at or after the position asked,
// so a text is searched about once per pattern.
template <PassPattern PatternType>
class FormSearch {
 public:
  using View = std::basic_string_view<typename PatternType::Unit>;

  FormSearch() = default;
  explicit FormSearch(std::span<const PatternType> patterns) : patterns_(patterns) {}

  // Starts over on `text`.
  void Reset(View text) {
    text_ = text;
    known_.fill(false);
  }
  // The leftmost occurrence at or after `pos` (npos when none), and in `form` its pattern.
  // Between two Resets, `pos` never decreases.
  std::size_t Find(std::size_t pos, std::size_t& form) {
    std::size_t best = View::npos;
    for (std::size_t k = 0; k < patterns_.size(); ++k) {
      std::size_t& next = next_[k];
      if (!known_[k] || (next != View::npos && next < pos)) {
        next = patterns_[k].FindAnyCase(text_, pos);
        known_[k] = true;
      }
      if (next < best || (next == best && next != View::npos &&
                          patterns_[k].from_size() > patterns_[form].from_size())) {
        best = next;
        form = k;
      }
    }
    return best;
  }

 private:
  std::span<const PatternType> patterns_;
  View text_;
  std::array<std::size_t, kMaxForms> next_{};
  std::array<bool, kMaxForms> known_{};
};

// One run of the pass over one line: the position reached, and the steps that move it on. The
// line comes whole (Run), or in windows (RunWindow): each window begins with the units the last
// one left unconverted, and what crosses from one window to the next is the question's state
// (the patterns' states, `failed_opens_`) and the pattern whose text is being kept up to its next
// exact occurrence after a kSkip answer (`skipping`).
template <PassPattern PatternType, PassShape kShape = PassShape::kWholeLines,
          FormCount kCount = FormCount::kOne>
class Pass {
 public:
  using Unit = typename PatternType::Unit;
  using View = std::basic_string_view<Unit>;
  using String = std::basic_string<Unit>;
  static constexpr bool kWindowed = kShape == PassShape::kWindows;
  static constexpr bool kMany = kCount == FormCount::kMany;

  // A pass over whole lines.
  Pass(const PatternType& pattern, VariantState& state, const PassContext& context,
       String& out) requires(!kWindowed && !kMany)
      : Pass(PassPatterns<PatternType>{{&pattern, 1}, {&state, 1}}, context, out) {}
  Pass(const PassPatterns<PatternType>& patterns, const PassContext& context,
       String& out) requires(!kWindowed)
      : patterns_(patterns.patterns.data()),
        states_(patterns.states.data()),
        context_(context),
        out_(out),
        many_(MakeMany(patterns)) {}
  // A pass over one line in windows, from `line_begin` in the first: the site of a question
  // shows up to `site_context` units each side of its variant; a window pauses once `out` holds
  // `flush_at` units or more, so that it can be written.
  Pass(const PatternType& pattern, VariantState& state, const PassContext& context, String& out,
       std::size_t line_begin, std::size_t site_context,
       std::size_t flush_at) requires(kWindowed && !kMany)
      : Pass(PassPatterns<PatternType>{{&pattern, 1}, {&state, 1}}, context, out, line_begin,
             site_context, flush_at) {}
  Pass(const PassPatterns<PatternType>& patterns, const PassContext& context, String& out,
       std::size_t line_begin, std::size_t site_context, std::size_t flush_at) requires(kWindowed)
      : patterns_(patterns.patterns.data()),
        states_(patterns.states.data()),
        context_(context),
        out_(out),
        many_(MakeMany(patterns)) {
    window_.line_begin = line_begin;
    window_.site_context = site_context;
    window_.flush_at = flush_at;
    window_.resume = line_begin;
  }

  // Converts the whole line `text`.
  PassResult Run(View text, int& steps) requires(!kWindowed) {
    text_ = text;
    if constexpr (kMany) many_.search.Reset(text);
    return Convert(steps);
  }

  // Converts the next window of the line: it begins with the units the last one carried
  // (carried()), and `last` when it ends the line. Once the pass is done() the line is.
  PassResult RunWindow(View text, bool last, int& steps) requires(kWindowed) {
    Window& w = window_;
    text_ = text;
    if constexpr (kMany) many_.search.Reset(text);
    q_ = w.resume;
    exact_known_.fill(false);
    w.last = last;
    // An occurrence may begin only where it ends inside this window with room for its site,
    // and a unit beyond, which tells whether the site's end splits a character.
    const std::size_t hold = last ? 0 : std::min(text.size(), MaxFromSize() + w.site_context);
    w.limit = text.size() - hold;
    // Windows begin and end on whole characters, so that a match never starts inside one.
    if (w.limit > q_) w.limit = patterns_[0].CharStartAtOrBefore(text, q_, w.limit);
    w.paused = false;
    const PassResult result = Convert(steps);
    // The front of the next window: the units from the position reached, the site's context
    // before them, and a unit before that one.
    const std::size_t before = w.site_context + 1;
    const std::size_t keep = patterns_[0].CharStartAtOrBefore(
        text, w.line_begin, std::max(w.line_begin, q_ > before ? q_ - before : 0));
    w.carried = text.size() - keep;
    w.resume = q_ - keep;
    w.line_begin = 0;
    return result;
  }

  // Units at the end of the last window that must begin the next one.
  std::size_t carried() const requires(kWindowed) { return window_.carried; }
  // True once the last window has been converted to its end.
  bool done() const requires(kWindowed) {
    return window_.last && !window_.paused && q_ == text_.size();
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr std::size_t kSlots = kMany ? kMaxForms : 1;

  // What a pass in windows keeps besides.
  struct Window {
    std::size_t line_begin = 0;  // where the line begins in the window (its first only)
    std::size_t site_context = 0;
    std::size_t flush_at = 0;
    std::size_t limit = 0;  // occurrences that begin here or later wait for the next window
    bool last = true;       // the window ends the line
    bool paused = false;    // the window stopped early for its output to be written
    // The pattern whose kSkip answer keeps the text up to an exact occurrence not yet read; kNone.
    std::size_t skipping = kNone;
    std::size_t resume = 0;   // where the next window's conversion begins
    std::size_t carried = 0;  // units the next window begins with
  };
  struct NoWindow {};
  // What a pass over several patterns keeps besides.
  struct Many {
    std::size_t count = 0;
    long* counts = nullptr;  // replacements of each pattern; null: not counted
    FormSearch<PatternType> search;
    std::size_t form = 0;  // the pattern of the occurrence being handled
  };
  struct One {};
  static auto MakeMany(const PassPatterns<PatternType>& patterns) {
    if constexpr (kMany) {
      return Many{patterns.patterns.size(), patterns.counts,
                  FormSearch<PatternType>(patterns.patterns), 0};
    } else {
      return One{};
    }
  }

  // The number of patterns: one, or as many as were given.
  std::size_t Forms() const {
    if constexpr (kMany) {
      return many_.count;
    } else {
      return 1;
    }
  }

  // The leftmost occurrence at or after the position reached; its pattern becomes the current.
  std::size_t FindNext() {
    if constexpr (kMany) {
      return many_.search.Find(q_, many_.form);
    } else {
      return patterns_->FindAnyCase(text_, q_);
    }
  }

  // The place of the current pattern: that of the occurrence being handled.
  std::size_t Form() const {
    if constexpr (kMany) {
      return many_.form;
    } else {
      return 0;
    }
  }
  const PatternType& Current() const { return patterns_[Form()]; }

  std::size_t MaxFromSize() const {
    std::size_t n = 0;
    for (std::size_t k = 0; k < Forms(); ++k) n = std::max(n, patterns_[k].from_size());
    return n;
  }

  // Occurrences that begin here or later are left to the next window.
  std::size_t Limit() const {
    if constexpr (kWindowed) {
      return window_.limit;
    } else {
      return text_.size();
    }
  }

  PassResult Convert(int& steps) {
    if constexpr (kWindowed) {
      if (window_.skipping != kNone) SkipToExact();
      if (MaxFromSize() == 0 || window_.skipping != kNone) return EndWindow();
    }
    while (q_ < Limit()) {
      const std::size_t p = FindNext();
      if constexpr (kWindowed) {
        if (p >= window_.limit) break;  // none, or one that may run on past the window
      } else if (p == View::npos) {
        break;
      }
      const PatternType& pattern = Current();
      const View occurrence = text_.substr(p, pattern.from_size());
      const CaseClass case_class = pattern.Classify(occurrence);
      if (case_class == CaseClass::kLower) {
        ReplaceAt(p, pattern.lower_to());
      } else if (case_class == CaseClass::kUpper) {
        ReplaceAt(p, pattern.upper_to());
      } else if (ExactAtOrAfter(p) == p) {
        ReplaceAt(p, pattern.to());
      } else if (context_.title == TitleCase::kReplaced && pattern.IsTitleForm(occurrence)) {
        ReplaceAt(p, pattern.title_to());
      } else if (const PassResult r = DecideVariant(p, occurrence); r != PassResult::kDone) {
        return r;
      }
      ++steps;
      if constexpr (kWindowed) {
        if (window_.skipping != kNone) break;
        if (out_.size() >= window_.flush_at) {
          window_.paused = true;
          return PassResult::kDone;
        }
      }
    }
    if constexpr (kWindowed) {
      return EndWindow();
    } else {
      KeepRest();
      return PassResult::kDone;
    }
  }

  // Ends a window: the rest of the line when it is the last, else the text up to the limit
  // (no occurrence begins before it, or the text is kept up to an exact one after it).
  PassResult EndWindow() requires(kWindowed) {
    if (window_.last) {
      window_.skipping = kNone;
      KeepRest();
    } else if (q_ < window_.limit) {
      out_.append(text_.substr(q_, window_.limit - q_));
      q_ = window_.limit;
    }
    return PassResult::kDone;
  }

  // Appends the text from the position reached up to `at`, then `replacement`, and moves past
  // the occurrence of the current pattern at `at`.
  void ReplaceAt(std::size_t at, View replacement) {
    out_.append(text_.substr(q_, at - q_));
    out_.append(replacement);
    q_ = at + Current().from_size();
    if constexpr (kMany) {
      if (many_.counts != nullptr) ++many_.counts[many_.form];
    }
  }

  // Appends the text from the position reached to the end.
  void KeepRest() {
    if (q_ < text_.size()) out_.append(text_.substr(q_));
    q_ = text_.size();
  }

  // The text is kept up to the next exact occurrence of the pattern skipped, which a window
  // before this one did not hold: replaces it when this window does.
  void SkipToExact() requires(kWindowed) {
    if constexpr (kMany) many_.form = window_.skipping;
    const std::size_t x = Current().FindExact(text_, q_);
    if (x < window_.limit) {
      ReplaceAt(x, Current().to());
      window_.skipping = kNone;
    }
  }

  // The leftmost exact occurrence of the current pattern at or after `p`, where none lies before
  // `p`; the last one found is reused while it lies at or after `p`, so a line of variants stays
  // linear.
  std::size_t ExactAtOrAfter(std::size_t p) {
    const std::size_t k = Form();
    if (!exact_known_[k] || exact_[k] < p) {
      exact_[k] = patterns_[k].FindExact(text_, p);
      exact_known_[k] = true;
    }
    return exact_[k];
  }

  // The text shown around the variant at `p`: the whole line, or, in windows, the units within
  // the site's context of it (never splitting a character where the pattern tells them).
  View SiteText(std::size_t p, std::size_t& at) const {
    if constexpr (!kWindowed) {
      at = p;
      return text_;
    } else {
      const PatternType& pattern = Current();
      const std::size_t n = pattern.from_size(), context = window_.site_context;
      std::size_t begin = std::max(window_.line_begin, p > context ? p - context : 0);
      std::size_t end = std::min(text_.size(), p + n + context);
      if constexpr (requires { pattern.SplitsCharacter(text_, begin); }) {
        if (begin < p && pattern.SplitsCharacter(text_, begin)) ++begin;
        if (end > p + n && pattern.SplitsCharacter(text_, end)) --end;
      }
      at = p - begin;
      return text_.substr(begin, end - begin);
    }
  }

  // The answer about the variant `variant` at `p`: replace-all when it is in force for the
  // current pattern, else the user's, after showing where it was met; nullopt when the question
  // did not open (three failures in a row count as cancel).
  std::optional<PromptChoice> Answer(std::size_t p, std::string_view variant) {
    VariantState& state = states_[Form()];
    if (state.last_answer == PromptChoice::kReplaceAll) return PromptChoice::kReplaceAll;
    std::string buffer;
    std::size_t offset = 0;
    std::size_t at = 0;
    const View site = SiteText(p, at);
    const std::string_view line = Current().SiteLine(site, at, buffer, offset);
    context_.dialogs.ShowVariantSite(VariantSite{context_.file_path, context_.line_number, line,
                                                 offset, variant, Current().to_text()});
    std::optional<PromptChoice> answer =
        context_.dialogs.VariantPrompt(QuestionText(context_, variant));
    if (answer) {
      failed_opens_ = 0;
    } else if (++failed_opens_ >= kOpenAttempts) {
      answer = PromptChoice::kCancel;
    }
    state.last_answer = answer;
    return answer;
  }

  // Handles the variant of the current pattern at `p` that is no exact occurrence: the abort
  // rule, then the answer. kDone when the pass goes on (a question that did not open leaves the
  // position as it was).
  PassResult DecideVariant(std::size_t p, View occurrence) {
    const PatternType& pattern = Current();
    VariantState& state = states_[Form()];
    std::string buffer;  // made here, not per pass: most lines hold no variant
    const std::string_view variant = pattern.VariantText(occurrence, buffer);
    if (state.last_answer == PromptChoice::kReplaceAll && !state.remembered.empty() &&
        state.remembered != variant) {
      context_.dialogs.Notice(FormatText(engine_text::kAbortNotice, {variant}));
      return PassResult::kAborted;
    }
    state.remembered.assign(variant);
    const std::optional<PromptChoice> answer = Answer(p, variant);
    if (!answer) return PassResult::kDone;
    switch (*answer) {
      case PromptChoice::kReplaceAll:
      case PromptChoice::kConvert:
        ReplaceAt(p, pattern.to());
        break;
      case PromptChoice::kSkip:
        // The variant stays, and so does the text up to the next exact occurrence of its
        // pattern: in this window, or in a later one.
        if (exact_[Form()] < Limit()) {
          ReplaceAt(exact_[Form()], pattern.to());
        } else if constexpr (kWindowed) {
          if (window_.last) {
            KeepRest();
          } else {
            window_.skipping = Form();
          }
        } else {
          KeepRest();
        }
        break;
      case PromptChoice::kCancel:
        return PassResult::kCancelled;
    }
    return PassResult::kDone;
  }

  const PatternType* patterns_;
  View text_;             // the line, or the window onto it
  VariantState* states_;  // one for each pattern
  const PassContext& context_;
  String& out_;
  std::size_t q_ = 0;                        // the text before this position has been handled
  std::array<std::size_t, kSlots> exact_{};  // the last exact occurrence found, when known
  std::array<bool, kSlots> exact_known_{};
  int failed_opens_ = 0;  // questions in a row that did not open, in this line
  [[no_unique_address]] std::conditional_t<kWindowed, Window, NoWindow> window_;
  [[no_unique_address]] std::conditional_t<kMany, Many, One> many_;
};

// The pass over `text` with `pattern`, as SubstituteText defines it for bytes.
template <PassPattern PatternType>
PassResult RunPass(const PatternType& pattern,
                   std::basic_string_view<typename PatternType::Unit> text, VariantState& state,
                   int& steps, const PassContext& context,
                   std::basic_string<typename PatternType::Unit>& out) {
  if (pattern.from_size() == 0) {
    out.append(text);
    return PassResult::kDone;
  }
  return Pass<PatternType>(pattern, state, context, out).Run(text, steps);
}

// The pass over `text` with several patterns at once: the forms of `from`, of which only the
// first, `from` itself, may be empty, and then they all are.
template <PassPattern PatternType>
PassResult RunFormsPass(const PassPatterns<PatternType>& patterns,
                        std::basic_string_view<typename PatternType::Unit> text, int& steps,
                        const PassContext& context,
                        std::basic_string<typename PatternType::Unit>& out) {
  if (patterns.patterns.empty() || patterns.patterns[0].from_size() == 0) {
    out.append(text);
    return PassResult::kDone;
  }
  return Pass<PatternType, PassShape::kWholeLines, FormCount::kMany>(patterns, context, out)
      .Run(text, steps);
}

}  // namespace zandrel::pass_detail
