#pragma once

// The line loop of the content streams, shared by ConvertStream (bytes) and ConvertUtf16Stream
// (UTF-16 units). A reader type supplies the text in runs of whole lines or in windows
// (LineReader); a reader may also
// have `Status PassOn(out, run)`, which writes unchanged units it handed out.

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/convert_stream.h"
#include "engine/find_units.h"
#include "engine/memory_search.h"
#include "engine/substitute_utf16.h"
#include "engine/substitution_pass.h"

namespace zandrel::stream_detail {

// What the line loop needs of a reader type: the text in runs of whole lines or in windows.
template <typename R>
concept LineReader = requires(R& reader, std::basic_string_view<typename R::Unit>& view, bool& flag,
                              std::size_t carried, OutputFile& out, const Status& failure) {
  typename R::Unit;  // the code unit (char or char16_t)
  // The next run of lines into `view` (empty at the end), or in windows (`flag`) a line's first.
  { reader.Next(view, flag) } -> std::same_as<Status>;
  // The next window onto that line, beginning with the last `carried` units; `flag`: its last.
  { reader.NextWindow(carried, view, flag) } -> std::same_as<Status>;
  // The line feed, as a unit of the text.
  { reader.line_feed() } -> std::convertible_to<typename R::Unit>;
  // Units before the text, written as they are.
  { reader.MarkUnits() } -> std::convertible_to<std::size_t>;
  // Writes what follows the last unit, at the end.
  { reader.Finish(out) } -> std::same_as<Status>;
  // What a failure of Next or NextWindow ends in.
  { reader.ReadResult(failure) } -> std::same_as<StreamResult>;
};

// What makes the reader of a stream: called with the units its buffer must hold.
template <typename M>
concept LineReaderMaker = requires(M make, std::size_t units) {
  { make(units) } -> LineReader;
};

// The last line feed `lf` in text[begin, end); npos when none.
inline std::size_t LastLineFeed(std::string_view text, char lf, std::size_t begin,
                                std::size_t end) {
  const void* nl = FindLastByte(text.data() + begin, end - begin, lf);
  return nl ? static_cast<const char*>(nl) - text.data() : std::string_view::npos;
}
inline std::size_t LastLineFeed(std::u16string_view text, char16_t lf, std::size_t begin,
                                std::size_t end) {
  return FindLastUnit(text, lf, begin, end);
}

// The first line feed `lf` in `text` at or after `pos`; npos when none.
inline std::size_t NextLineFeed(std::string_view text, char lf, std::size_t pos) {
  const void* nl = std::memchr(text.data() + pos, lf, text.size() - pos);
  return nl ? static_cast<const char*>(nl) - text.data() : std::string_view::npos;
}
inline std::size_t NextLineFeed(std::u16string_view text, char16_t lf, std::size_t pos) {
  return text.find(lf, pos);
}

// Writes the units of `text` as their bytes.
inline Status WriteUnits(OutputFile& out, std::string_view text) { return out.Write(text); }
inline Status WriteUnits(OutputFile& out, std::u16string_view text) {
  return out.Write(std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * 2));
}

// Writes `run`, units that `reader` handed out and that stay unchanged: as the reader passes them
// on (file to file, where it can), else as they are.
template <typename Reader, typename View>
Status PassOn(const Reader& reader, OutputFile& out, View run) {
  if constexpr (requires { reader.PassOn(out, run); }) {
    return reader.PassOn(out, run);
  } else {
    return WriteUnits(out, run);
  }
}

// The pass of one pattern over one whole line.
inline PassResult SubstituteLine(const Pattern& pattern, std::string_view line, VariantState& state,
                                 int& steps, const PassContext& context, std::string& out) {
  return SubstituteText(pattern, line, state, steps, context, out);
}
inline PassResult SubstituteLine(const Utf16Pattern& pattern, std::u16string_view line,
                                 VariantState& state, int& steps, const PassContext& context,
                                 std::u16string& out) {
  return SubstituteUtf16(pattern, line, state, steps, context, out);
}

inline StreamOutcome Stopped(PassResult result) {
  return {result == PassResult::kCancelled ? StreamResult::kCancelled : StreamResult::kAborted, {}};
}

// Converts the line whose first window is `window` (from `line_begin` on), window by window,
// writing each converted window; kDone when the whole line was converted.
template <pass_detail::FormCount kCount, LineReader Reader, pass_detail::PassPattern PatternType>
StreamOutcome ConvertInWindows(Reader& reader, std::basic_string_view<typename Reader::Unit> window,
                               std::size_t line_begin, OutputFile& out,
                               const pass_detail::PassPatterns<PatternType>& patterns,
                               const PassContext& context, int& steps, const StreamLimits& limits,
                               std::basic_string<typename Reader::Unit>& converted) {
  pass_detail::Pass<PatternType, pass_detail::PassShape::kWindows, kCount> pass(
      patterns, context, converted, line_begin, limits.site_context,
      limits.flush_at / sizeof(typename Reader::Unit));
  bool last = false;
  for (;;) {
    converted.clear();
    if (const PassResult r = pass.RunWindow(window, last, steps); r != PassResult::kDone) {
      return Stopped(r);
    }
    if (Status written = WriteUnits(out, converted); !written.ok()) {
      return {StreamResult::kWriteFailed, std::move(written)};
    }
    if (pass.done()) return {StreamResult::kDone, {}};
    if (Status read = reader.NextWindow(pass.carried(), window, last); !read.ok()) {
      return {reader.ReadResult(read), std::move(read)};
    }
  }
}

// Converts what `reader` reads into `out` line by line with the patterns (the first is `from`
// itself), as ConvertStream describes.
template <pass_detail::FormCount kCount, LineReader Reader, pass_detail::PassPattern PatternType>
StreamOutcome ConvertLines(Reader& reader, OutputFile& out,
                           const pass_detail::PassPatterns<PatternType>& patterns,
                           const PassContext& context, int& steps, const StreamLimits& limits) {
  using View = std::basic_string_view<typename Reader::Unit>;
  constexpr bool kMany = kCount == pass_detail::FormCount::kMany;
  const typename Reader::Unit lf = reader.line_feed();
  pass_detail::FormSearch<PatternType> search(patterns.patterns);  // with several patterns
  // Lines are counted only for dialogs that show where a question's variant was met.
  const bool count_lines = context.dialogs.WantsVariantSites();
  PassContext line_context = context;
  line_context.line_number = 1;                        // of the line at `counted`
  std::basic_string<typename Reader::Unit> converted;  // one converted line
  View lines;
  bool at_mark = reader.MarkUnits() > 0;
  for (;;) {
    bool windowed = false;
    if (Status read = reader.Next(lines, windowed); !read.ok()) {
      return {reader.ReadResult(read), std::move(read)};
    }
    if (lines.empty()) {
      if (Status written = reader.Finish(out); !written.ok()) {
        return {StreamResult::kWriteFailed, std::move(written)};
      }
      return {StreamResult::kDone, {}};
    }
    std::size_t pos = 0;
    std::size_t counted = 0;
    if (at_mark) {
      // The mark before the text is no text: it is written as it is and never searched.
      pos = std::min(lines.size(), reader.MarkUnits());
      if (Status written = WriteUnits(out, lines.substr(0, pos)); !written.ok()) {
        return {StreamResult::kWriteFailed, std::move(written)};
      }
      at_mark = false;
    }
    if (windowed) {
      StreamOutcome line =
          ConvertInWindows<kCount>(reader, lines, pos, out, patterns,
                                   count_lines ? line_context : context, steps, limits, converted);
      if (line.result != StreamResult::kDone) return line;
      ++line_context.line_number;
      continue;
    }
    if constexpr (kMany) search.Reset(lines);
    while (pos < lines.size()) {
      std::size_t form = 0;
      const std::size_t hit =
          kMany ? search.Find(pos, form) : patterns.patterns[0].FindAnyCase(lines, pos);
      if (hit == View::npos) break;
      // Lines before the candidate's line hold no occurrence: pass them on unchanged.
      std::size_t line_begin = pos;
      if (const std::size_t nl = LastLineFeed(lines, lf, pos, hit); nl != View::npos) {
        line_begin = nl + 1;
      }
      const std::size_t nl = NextLineFeed(lines, lf, hit);
      const std::size_t line_end = nl != View::npos ? nl + 1 : lines.size();
      if (line_begin > pos) {
        if (Status written = PassOn(reader, out, lines.substr(pos, line_begin - pos));
            !written.ok()) {
          return {StreamResult::kWriteFailed, std::move(written)};
        }
      }
      if (count_lines) {
        line_context.line_number +=
            std::count(lines.begin() + counted, lines.begin() + line_begin, lf);
        counted = line_begin;
      }
      converted.clear();
      const View line = lines.substr(line_begin, line_end - line_begin);
      const PassContext& pass_context = count_lines ? line_context : context;
      PassResult result;
      if constexpr (kMany) {
        result = pass_detail::RunFormsPass(patterns, line, steps, pass_context, converted);
      } else {
        result = SubstituteLine(patterns.patterns[0], line, patterns.states[0], steps, pass_context,
                                converted);
      }
      if (result != PassResult::kDone) return Stopped(result);
      if (Status written = WriteUnits(out, converted); !written.ok()) {
        return {StreamResult::kWriteFailed, std::move(written)};
      }
      pos = line_end;
    }
    if (pos < lines.size()) {
      if (Status written = PassOn(reader, out, lines.substr(pos)); !written.ok()) {
        return {StreamResult::kWriteFailed, std::move(written)};
      }
    }
    if (count_lines) {
      line_context.line_number += std::count(lines.begin() + counted, lines.end(), lf);
    }
  }
}

// Converts with `pattern` alone, or, when `context.forms` asks for them, with its forms at once,
// adding their replacements to the tally once the whole text is converted. `make_reader(units)`
// makes the reader, whose buffer must hold `units` (the longest pattern's) and the site's context.
template <pass_detail::PassPattern PatternType, LineReaderMaker MakeReader>
StreamOutcome ConvertWithForms(const PatternType& pattern, OutputFile& out,
                               const PassContext& context, int& steps, const StreamLimits& limits,
                               MakeReader make_reader) {
  if (context.forms.rule == FormsRule::kAsTyped) {
    auto reader = make_reader(pattern.from_size());
    VariantState state;
    return ConvertLines<pass_detail::FormCount::kOne>(
        reader, out, pass_detail::PassPatterns<PatternType>{{&pattern, 1}, {&state, 1}}, context,
        steps, limits);
  }
  const std::vector<PatternType> patterns = FormPatterns(pattern, context.forms.rule);
  std::size_t longest = 0;
  for (const PatternType& form : patterns) longest = std::max(longest, form.from_size());
  auto reader = make_reader(longest);
  std::vector<VariantState> states(patterns.size());
  std::array<long, kMaxForms> counts{};
  StreamOutcome outcome = ConvertLines<pass_detail::FormCount::kMany>(
      reader, out, pass_detail::PassPatterns<PatternType>{patterns, states, counts.data()}, context,
      steps, limits);
  if (outcome.result == StreamResult::kDone && context.forms.tally != nullptr) {
    for (std::size_t k = 0; k < patterns.size(); ++k)
      context.forms.tally->Add(k, counts[k], FormPlace::kContents);
  }
  return outcome;
}

}  // namespace zandrel::stream_detail
