#pragma once

// Reference models for the fuzz targets, written without the engine's code: byte-wise ASCII case
// rules, naive searches and a plain left-to-right replacement.

#include <cstddef>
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

}  // namespace zandrel::fuzz
