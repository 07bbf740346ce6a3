#pragma once

// Reference models for the fuzz targets, written without the engine's code: byte-wise ASCII case
// rules, naive searches and a plain left-to-right replacement.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel::fuzz {

inline bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }
inline bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

inline char ToUpper(char c) { return IsLowerLetter(c) ? static_cast<char>(c - 'a' + 'A') : c; }
inline char ToLower(char c) { return IsUpperLetter(c) ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ToUpper(std::string_view s) {
  std::string out;
  for (char c : s) out += ToUpper(c);
  return out;
}
inline std::string ToLower(std::string_view s) {
  std::string out;
  for (char c : s) out += ToLower(c);
  return out;
}

inline bool HoldsLetter(std::string_view s) {
  for (char c : s) {
    if (IsLowerLetter(c) || IsUpperLetter(c)) return true;
  }
  return false;
}

// True when `from` occurs at `pos` of `text` regardless of ASCII case.
inline bool OccursAt(std::string_view text, std::size_t pos, std::string_view from) {
  if (pos + from.size() > text.size()) return false;
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (ToUpper(text[pos + i]) != ToUpper(from[i])) return false;
  }
  return true;
}

// Leftmost position at or after `pos` where `from` occurs regardless of case; npos when none.
inline std::size_t FindNoCase(std::string_view text, std::string_view from, std::size_t pos) {
  for (std::size_t i = pos; i + from.size() <= text.size(); ++i) {
    if (OccursAt(text, i, from)) return i;
  }
  return std::string_view::npos;
}

// Leftmost position at or after `pos` where `from` occurs byte for byte; npos when none.
inline std::size_t FindExact(std::string_view text, std::string_view from, std::size_t pos) {
  for (std::size_t i = pos; i + from.size() <= text.size(); ++i) {
    if (text.substr(i, from.size()) == from) return i;
  }
  return std::string_view::npos;
}

// Which kinds of letters an occurrence holds.
enum class Letters { kNone, kLowerOnly, kUpperOnly, kBoth };

inline Letters LettersOf(std::string_view s) {
  bool lower = false, upper = false;
  for (char c : s) {
    lower = lower || IsLowerLetter(c);
    upper = upper || IsUpperLetter(c);
  }
  if (lower && upper) return Letters::kBoth;
  if (lower) return Letters::kLowerOnly;
  if (upper) return Letters::kUpperOnly;
  return Letters::kNone;
}

struct PlainReplacement {
  std::string text;
  int replacements = 0;
  // The mixed-case occurrences that differ from `from`, in the order met.
  std::vector<std::string> variants;
};

// Replaces each case-insensitive occurrence of `from`, left to right and without overlap, by
// lower(to) when it is all lower case, upper(to) when all upper case, `to` as typed otherwise.
inline PlainReplacement ReplacePlainly(std::string_view text, std::string_view from,
                                       std::string_view to) {
  PlainReplacement result;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!from.empty() && OccursAt(text, i, from)) {
      const std::string_view occurrence = text.substr(i, from.size());
      const Letters letters = LettersOf(occurrence);
      if (letters == Letters::kLowerOnly) {
        result.text += ToLower(to);
      } else if (letters == Letters::kUpperOnly) {
        result.text += ToUpper(to);
      } else {
        result.text += to;
        if (occurrence != from) result.variants.emplace_back(occurrence);
      }
      ++result.replacements;
      i += from.size();
    } else {
      result.text += text[i++];
    }
  }
  return result;
}

// `format` with each "%s" replaced, in order, by the next of `args`.
inline std::string FillIn(std::string_view format, const std::vector<std::string_view>& args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format.substr(i, 2) == "%s" && next < args.size()) {
      out += args[next++];
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

// Splits `text` into lines as the file converters feed the pass: each up to and including a
// line feed, the last one possibly without.
inline std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// One spelling of `from` and the spelling of `to` that replaces it.
struct FormPair {
  std::string from, to;
};

inline bool IsSeparator(char c) {
  return c == '-' || c == '_' || c == '.' || c == ' ' || c == '\t';
}

// `text` with every separator replaced by `with` (dropped when empty), byte by byte.
inline std::string Respelled(std::string_view text, std::string_view with) {
  std::string out;
  for (char c : text) {
    if (IsSeparator(c)) {
      out += with;
    } else {
      out += c;
    }
  }
  return out;
}

// The forms of `from`: itself, then its separators dropped, then made '_', each with `to` spelled
// the same way; a form that is empty or equal to an earlier one is left out.
inline std::vector<FormPair> ReferenceForms(std::string_view to, std::string_view from) {
  std::vector<FormPair> forms{{std::string(from), std::string(to)}};
  for (const std::string_view with : {std::string_view(), std::string_view("_")}) {
    FormPair form{Respelled(from, with), Respelled(to, with)};
    bool known = form.from.empty();
    for (const FormPair& f : forms) known = known || f.from == form.from;
    if (!known) forms.push_back(std::move(form));
  }
  return forms;
}

enum class FormsStop { kDone, kCancelled, kAborted };

// What ReplaceForms did.
struct FormsReplacement {
  FormsStop stop = FormsStop::kDone;
  std::string text;  // the whole result when done, else the lines before the stopping one
  int steps = 0;
  std::vector<long> counts;  // replacements of each form
  // In order: "?" and the variant for each question, "!" and the variant for the abort notice.
  std::vector<std::string> events;
};

// The pass over several forms at once, followed literally, line by line: at each position the
// form that occurs there regardless of case, the longest when several do, and only at the
// leftmost such position; all lower case takes lower(to), all upper upper(to), the exact
// spelling `to`; another spelling is asked about with that form's own state (kReplaceAll holds
// for the rest of the text and a second, different spelling then aborts; kConvert replaces;
// kSkip keeps the text up to the form's next exact occurrence, which is replaced; kCancel cancels;
// any other answer is a question that did not open, and three of them in a row in one line cancel;
// no answer left cancels). Each occurrence handled, or question that did not open, is a step.
inline FormsReplacement ReplaceForms(std::string_view text, const std::vector<FormPair>& forms,
                                     std::deque<int> answers) {
  struct State {
    std::optional<int> last;
    std::string remembered;
  };
  auto is_answer = [](int a) { return a == 1 || a == 2 || a == 6 || a == 7; };
  std::vector<State> states(forms.size());
  FormsReplacement run;
  run.counts.assign(forms.size(), 0);
  for (const std::string_view line : SplitLines(text)) {
    std::string out;
    std::size_t q = 0;
    int failed = 0;
    auto replace = [&](std::size_t at, std::size_t k, std::string_view with) {
      out += line.substr(q, at - q);
      out += with;
      q = at + forms[k].from.size();
      ++run.counts[k];
    };
    for (;;) {
      std::size_t p = std::string_view::npos, k = 0;
      for (std::size_t i = q; i < line.size() && p == std::string_view::npos; ++i) {
        for (std::size_t f = 0; f < forms.size(); ++f) {
          if (!forms[f].from.empty() && OccursAt(line, i, forms[f].from) &&
              (p == std::string_view::npos || forms[f].from.size() > forms[k].from.size())) {
            p = i;
            k = f;
          }
        }
      }
      if (p == std::string_view::npos) break;
      const FormPair& form = forms[k];
      const std::string occurrence(line.substr(p, form.from.size()));
      const Letters letters = LettersOf(occurrence);
      if (letters == Letters::kLowerOnly) {
        replace(p, k, ToLower(form.to));
      } else if (letters == Letters::kUpperOnly) {
        replace(p, k, ToUpper(form.to));
      } else if (occurrence == form.from) {
        replace(p, k, form.to);
      } else {
        State& state = states[k];
        if (state.last == 1 && !state.remembered.empty() && state.remembered != occurrence) {
          run.events.push_back("!" + occurrence);
          run.stop = FormsStop::kAborted;
          return run;
        }
        state.remembered = occurrence;
        std::optional<int> answer = 1;
        if (state.last != 1) {
          run.events.push_back("?" + occurrence);
          int given = 2;
          if (!answers.empty()) {
            given = answers.front();
            answers.pop_front();
          }
          answer = is_answer(given) ? std::optional<int>(given) : std::nullopt;
          if (answer) {
            failed = 0;
          } else if (++failed >= 3) {
            answer = 2;
          }
          state.last = answer;
        }
        if (answer == 1 || answer == 6) {
          replace(p, k, form.to);
        } else if (answer == 7) {
          const std::size_t x = FindExact(line, form.from, p);
          if (x != std::string_view::npos) {
            replace(x, k, form.to);
          } else {
            out += line.substr(q);
            q = line.size();
          }
        } else if (answer == 2) {
          run.stop = FormsStop::kCancelled;
          return run;
        }
      }
      ++run.steps;
    }
    run.text += out;
    run.text += line.substr(q);
  }
  return run;
}

}  // namespace zandrel::fuzz
