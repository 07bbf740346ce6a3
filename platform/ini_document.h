#pragma once

#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zandrel {

// The text of a settings file in the profile-file format, held line by line so that a change
// rewrites only the lines it must.
// Reading: a UTF-8 byte-order mark at the start is skipped; lines end in CR LF or LF; names match
// without regard to ASCII case and lose surrounding blanks; "[name]" opens a section (text after
// "]" is ignored) and only the first section of a name counts; a line whose first non-blank byte
// is ";" is a comment; "key = value" holds a key, its value losing surrounding blanks and then one
// enclosing pair of double quotes; other lines, and keys before the first section, are ignored;
// of two equal keys the first wins.
// Writing: the first matching key line becomes "key=value" CR LF in the key's own spelling, unless
// its value reads as the new one already; a missing key goes after the last line of its section
// that is neither blank nor a comment; a missing section goes at the end, after an empty line; a
// value that would lose blanks or quotes on reading is written in double quotes.
// Sections and keys are indexed by name as the text is split, so that reading or writing one key
// costs the same however many the file holds.
class IniDocument {
 public:
  IniDocument() = default;
  // Splits `text` into lines; Text() gives it back byte for byte.
  explicit IniDocument(std::string_view text);
  IniDocument(const IniDocument& other);
  IniDocument(IniDocument&& other) noexcept;
  IniDocument& operator=(IniDocument other) noexcept;

  // The value of the first `key` in `section`; nullopt when the section or the key is missing.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  // The name of every key line of `section`, as spelled, in file order, repeated names included.
  std::vector<std::string> KeyNames(std::string_view section) const;
  // Sets the first `key` of `section` to `value`; false, changing nothing, if it cannot be stored.
  bool SetValue(std::string_view section, std::string_view key, std::string_view value);
  // The whole text, the byte-order mark included.
  std::string Text() const;
  // How many lines reads and writes have parsed since the text was split (splitting parses each
  // once): the measure of their cost, for tests.
  std::size_t lines_parsed() const { return lines_parsed_; }

 private:
  struct Line {
    std::string content;  // without the line end
    std::string end;      // "\r\n", "\n", or "" for a last line without one
  };
  using LineAt = std::list<Line>::iterator;
  // The first section of a name: its header, the last of its lines that is neither blank nor a
  // comment (the header when none is), and the first line of each key, by name in lower case.
  struct Section {
    LineAt header;
    LineAt last_content;
    std::unordered_map<std::string, LineAt> keys;
  };
  void Swap(IniDocument& other) noexcept;
  // The section named `name` (in any case); null when there is none.
  const Section* Find(std::string_view name) const;

  std::string byte_order_mark_;
  std::list<Line> lines_;  // a list: a line put in leaves the index of the others as it was
  std::unordered_map<std::string, Section> sections_;  // by name in lower case
  mutable std::size_t lines_parsed_ = 0;
};

// True when `name` reads back as itself: not empty, no surrounding blanks, line break, NUL or "]".
bool CanStoreSection(std::string_view name);
// True when `name` reads back as itself: not empty, no surrounding blanks, line break, NUL or "=",
// and no leading ";" or "[".
bool CanStoreKey(std::string_view name);
// True when `value` reads back as itself: it holds no line break and no NUL.
bool CanStoreValue(std::string_view value);

}  // namespace zandrel
