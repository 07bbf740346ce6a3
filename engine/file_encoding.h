#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/code_page.h"

namespace zandrel {

// How a file's text is read when it is neither UTF-16 nor UTF-8: its legacy code page.
struct LegacyText {
  enum class Rule {
    kDefault,            // kShiftJisWhenValid on a system whose code page is UTF-8, else kSystem
    kSystem,             // the system's code page
    kShiftJisWhenValid,  // 932 when the text is valid 932 holding a double-byte character, else
                         // the system's code page
    kNamed,              // `named`, whatever the text
    kBytes,              // byte by byte, no character of two bytes: FROM and TO as typed
  };
  Rule rule = Rule::kDefault;
  CodePage named;  // kNamed only

  static LegacyText Named(const CodePage& code_page) { return {Rule::kNamed, code_page}; }
  friend bool operator==(const LegacyText&, const LegacyText&) = default;
};

// The legacy code page `text` names: "bytes", or the number of a code page of bytes the system
// has (UTF-16 and UTF-32 are told by their marks, never named); nullopt for anything else.
std::optional<LegacyText> ParseLegacyText(std::string_view text);

// The rule `legacy` follows on a system of `system` code page: never kDefault.
LegacyText::Rule RuleOn(const LegacyText& legacy, const CodePage& system);

// What the bytes of a text say about the encodings it may be in, gathered piece by piece.
class TextScan {
 public:
  // Takes in the next bytes of the text.
  void Feed(std::string_view bytes);
  // True once further bytes cannot change the decision under `rule` (not kDefault).
  bool Settled(LegacyText::Rule rule) const;
  // True when some byte is not ASCII.
  bool has_high() const { return high_; }
  // True when the text so far is well-formed UTF-8 and its end cuts no sequence, holding at least
  // one sequence of more than one byte.
  bool IsUtf8() const { return utf8_ok_ && utf8_need_ == 0 && utf8_multi_; }
  // True when the text so far is well-formed code page 932 (a lead byte followed by a trail byte;
  // no byte 0x80, 0xA0 or 0xFD-0xFF alone) holding at least one double-byte character, and its
  // end cuts no character.
  bool IsShiftJis() const { return sjis_ok_ && !sjis_lead_ && sjis_double_; }

 private:
  // Each check over the next bytes, as long as the text may still be in its encoding.
  void FeedUtf8(std::string_view bytes);
  void FeedShiftJis(std::string_view bytes);

  bool high_ = false;
  bool utf8_ok_ = true, utf8_multi_ = false;
  unsigned utf8_need_ = 0;  // continuation bytes still wanted
  unsigned utf8_next_ = 0;  // the kinds of continuation byte the next may be (kUtf8Classes)
  bool sjis_ok_ = true, sjis_double_ = false;
  unsigned sjis_lead_ = 0;  // 1 after a lead byte
};

// What a file's text is in, as decided for it.
struct FileEncoding {
  enum class Kind {
    kUtf8,         // by byte-order mark, XML declaration, or valid UTF-8 with a multi-byte sequence
    kUtf16Little,  // FF FE
    kUtf16Big,     // FE FF
    kUtf32Little,  // FF FE 00 00: not converted
    kLegacy,       // bytes of `code_page`
  };
  Kind kind = Kind::kLegacy;
  CodePage code_page;    // kLegacy: the code page the text is read in
  bool as_typed = true;  // FROM and TO go in as typed (the text is in the system's code page)
  bool ascii = false;    // no byte of the text is past 0x7F
};

// The encoding of a text without a byte-order mark or XML declaration, from `scan` of all of its
// bytes, under `legacy`, on a system of `system` code page.
FileEncoding DecideEncoding(const TextScan& scan, const LegacyText& legacy, const CodePage& system);

// Counts the files of a drop by what their text was read as. Files of ASCII alone are not
// counted: any encoding reads them alike.
class EncodingTally {
 public:
  void Add(const FileEncoding& encoding);
  void Add(const EncodingTally& other);
  // (name, count) in the order of counts, most first: "Shift-JIS", "UTF-8", "UTF-16", "bytes", or
  // "code page N".
  std::vector<std::pair<std::string, int>> Counts() const;
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<std::pair<std::string, int>> entries_;  // in the order first met
};

}  // namespace zandrel
