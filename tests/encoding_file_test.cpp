// Files converted in their own encoding on a system of either code page: FROM right after any
// Japanese character (one whose last byte is a lead byte of Shift-JIS, or whose trail byte is an
// ASCII letter) is replaced in each case form, and nothing else changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/convert_file.h"
#include "platform/testing/memory_file_system.h"
#include "platform/testing/scripted_dialogs.h"
#include "platform/text_encoding.h"
#include "tests/utf16_support/utf16_text.h"

namespace zandrel {
namespace {

using testing::Units;
using testing::Utf16Bytes;

enum class Spelling { kShiftJis, kUtf8, kUtf8Marked, kUtf16Little };

const char* NameOf(Spelling spelling) {
  switch (spelling) {
    case Spelling::kShiftJis:
      return "Shift-JIS";
    case Spelling::kUtf8:
      return "UTF-8";
    case Spelling::kUtf8Marked:
      return "UTF-8 with a mark";
    case Spelling::kUtf16Little:
      return "UTF-16LE";
  }
  return "";
}

// `utf8` text spelled as a file in `spelling`.
std::string Spelled(std::string_view utf8, Spelling spelling) {
  switch (spelling) {
    case Spelling::kShiftJis:
      return EncodeShiftJis(Units(utf8)).value();
    case Spelling::kUtf8:
      return std::string(utf8);
    case Spelling::kUtf8Marked:
      return "\xEF\xBB\xBF" + std::string(utf8);
    case Spelling::kUtf16Little:
      return Utf16Bytes(Units(utf8), ByteOrder::kLittle);
  }
  return {};
}

// `utf8` text as bytes of a system of `code_page`.
std::string Typed(std::string_view utf8, const CodePage& code_page) {
  return code_page.is_utf8() ? std::string(utf8) : EncodeShiftJis(Units(utf8)).value();
}

struct Converted {
  int result = 0;
  std::string bytes;
  std::optional<FileRemark> remark;
  std::optional<FileEncoding> encoding;
};

// Converts a file of `bytes` on a system of `system`, every question answered with a cancel.
Converted Convert(const std::string& bytes, const CodePage& system, std::string_view to_utf8,
                  std::string_view from_utf8, LegacyText legacy = {}) {
  PathRules rules;
  rules.code_page = system;
  MemoryFileSystem fs(rules);
  fs.Put("/p/a.txt", bytes);
  ScriptedDialogs dialogs;
  const ConvertResult r = ConvertFileContents(EngineContext{fs, dialogs, {}, legacy}, "/p/a.txt",
                                              Typed(to_utf8, system), Typed(from_utf8, system));
  EXPECT_TRUE(r.failure.ok()) << r.failure.ToString();
  EXPECT_TRUE(dialogs.questions.empty());
  return {r.result, fs.Contents("/p/$a.txt").value_or("(none)"), r.remark, r.encoding};
}

const CodePage kSystems[] = {CodePage::kUtf8, CodePage::kShiftJis};

TEST(EncodingFile, FromAfterAnyCharacterIsReplacedInEveryEncodingOnEitherSystem) {
  // ， ends in 8C and テ in 86, lead bytes of Shift-JIS in UTF-8; ア (83 41) and ソ (83 5C) have
  // an ASCII trail byte in Shift-JIS; ｱ is one byte there, three in UTF-8.
  const char* const neighbours[] = {"，", "テ", "「", "ア", "ソ", "表", "ｱ", "a", "\t"};
  const struct {
    const char *from, *to;
  } forms[] = {{"Foo", "Bar"}, {"foo", "bar"}, {"FOO", "BAR"}};
  const Spelling spellings[] = {Spelling::kShiftJis, Spelling::kUtf8, Spelling::kUtf8Marked,
                                Spelling::kUtf16Little};
  for (const CodePage& system : kSystems) {
    for (Spelling spelling : spellings) {
      for (const char* neighbour : neighbours) {
        for (const auto& form : forms) {
          SCOPED_TRACE(std::string("system ") + std::to_string(system.number()) + ", " +
                       NameOf(spelling) + ", after '" + neighbour + "', " + form.from);
          const std::string n = neighbour;
          const std::string text = "漢字 " + n + form.from + "\r\n" + n + form.from + n + "\r\n";
          const std::string want = "漢字 " + n + form.to + "\r\n" + n + form.to + n + "\r\n";
          const Converted c = Convert(Spelled(text, spelling), system, "Bar", "Foo");
          EXPECT_EQ(c.result, 2);
          EXPECT_EQ(c.bytes, Spelled(want, spelling));
          EXPECT_FALSE(c.remark);
        }
      }
    }
  }
}

TEST(EncodingFile, ShiftJisTrailLettersNeverJoinAMatch) {
  // ア is 83 41: its trail byte is "A". Read byte by byte, "アpp" would hold "App".
  for (const CodePage& system : kSystems) {
    SCOPED_TRACE(system.number());
    const Converted c = Convert(Spelled("アpp App\r\n", Spelling::kShiftJis), system, "Xyz", "App");
    EXPECT_EQ(c.bytes, Spelled("アpp Xyz\r\n", Spelling::kShiftJis));
    ASSERT_TRUE(c.encoding);
    EXPECT_EQ(c.encoding->code_page.number(), 932u);
  }
}

TEST(EncodingFile, FromAndToArePutIntoTheFilesEncoding) {
  for (const CodePage& system : kSystems) {
    for (Spelling spelling : {Spelling::kShiftJis, Spelling::kUtf8, Spelling::kUtf16Little}) {
      SCOPED_TRACE(std::string(NameOf(spelling)) + " on " + std::to_string(system.number()));
      const Converted c =
          Convert(Spelled("夜型アプリ: 夜型\r\n", spelling), system, "朝型", "夜型");
      EXPECT_EQ(c.result, 2);
      EXPECT_EQ(c.bytes, Spelled("朝型アプリ: 朝型\r\n", spelling));
    }
  }
}

TEST(EncodingFile, ATextThatCannotSpellToIsCopiedUnchangedWithARemark) {
  // Hangul has no Shift-JIS spelling: the Shift-JIS file keeps FROM rather than half a TO.
  const std::string text = Spelled("表Foo\r\n", Spelling::kShiftJis);
  const Converted c = Convert(text, CodePage::kUtf8, "한Bar", "Foo");
  EXPECT_EQ(c.result, 0);
  EXPECT_EQ(c.bytes, text);
  ASSERT_TRUE(c.remark);
  EXPECT_EQ(c.remark->kind, RemarkKind::kCodePageCopied);
  EXPECT_NE(c.remark->reason.find("TO has no spelling in code page 932"), std::string::npos)
      << c.remark->reason;
  // UTF-8 spells it.
  EXPECT_EQ(Convert(Spelled("表Foo\r\n", Spelling::kUtf8), CodePage::kUtf8, "한Bar", "Foo").bytes,
            "表한Bar\r\n");
}

TEST(EncodingFile, TheLegacyCodePageCanBeNamedOrTurnedOff) {
  const CodePage latin = CodePage::SingleByte(1252);
  // Latin-1 "café Foo" with TO "Café": the named page spells é as E9.
  const Converted named =
      Convert("caf\xE9 Foo\r\n", CodePage::kUtf8, "Café", "Foo", LegacyText::Named(latin));
  EXPECT_EQ(named.bytes, "caf\xE9 Caf\xE9\r\n");
  // Bytes: the Shift-JIS text is matched byte by byte, as plain bytes were before.
  const Converted bytes = Convert(Spelled("アpp\r\n", Spelling::kShiftJis), CodePage::kUtf8, "Xyz",
                                  "App", {LegacyText::Rule::kBytes, {}});
  EXPECT_EQ(bytes.bytes, "\x83Xyz\r\n");
}

TEST(EncodingFile, ALargeFileIsDecidedWholeBeforeItIsConverted) {
  // The only Japanese character comes after megabytes of ASCII: the whole file is still read as
  // Shift-JIS, so the trail byte "A" of ア never joins a match. Large enough to be written behind,
  // and read in place where the file system offers it.
  for (bool mapped : {false, true}) {
    SCOPED_TRACE(mapped ? "read in place" : "read");
    MemoryFileOptions options;
    options.map_files = mapped;
    MemoryFileSystem fs(PathRules{}, options);
    const std::string filler = std::string(9 << 20, 'x') + "\r\n";
    fs.Put("/p/a.txt", "App\r\n" + filler + Spelled("アpp App\r\n", Spelling::kShiftJis));
    ScriptedDialogs dialogs;
    const ConvertResult r =
        ConvertFileContents(EngineContext{fs, dialogs}, "/p/a.txt", "Xyz", "App");
    EXPECT_EQ(r.result, 2);
    ASSERT_TRUE(r.encoding);
    EXPECT_EQ(r.encoding->code_page.number(), 932u);
    EXPECT_TRUE(fs.Contents("/p/$a.txt") ==
                "Xyz\r\n" + filler + Spelled("アpp Xyz\r\n", Spelling::kShiftJis));
  }
}

TEST(EncodingFile, ALargeFileConvertedAheadOfItsDecisionAsksEachQuestionOnce) {
  // Read in place, the file is converted as its first window says while the rest is scanned; a
  // question waits for the whole scan, and a text found to be in another encoding is converted
  // again, into a fresh output, asking nothing twice.
  const std::string filler = std::string(9 << 20, 'x') + "\r\n";
  const struct {
    const char* what;
    std::string text, expected;
    int questions;
  } cases[] = {
      {"Shift-JIS after the first window, a variant before it",
       "APp App\r\n" + filler + Spelled("アpp\r\n", Spelling::kShiftJis),
       "APp Xyz\r\n" + filler + Spelled("アpp\r\n", Spelling::kShiftJis), 1},
      {"ASCII after the first window too", "APp App\r\n" + filler + "App\r\n",
       "APp Xyz\r\n" + filler + "Xyz\r\n", 1},
      {"Shift-JIS after the first window, no question",
       "App\r\n" + filler + Spelled("アpp App\r\n", Spelling::kShiftJis),
       "Xyz\r\n" + filler + Spelled("アpp Xyz\r\n", Spelling::kShiftJis), 0},
  };
  for (const auto& c : cases) {
    for (bool replaces : {false, true}) {
      for (bool into : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (replaces ? ", replacing" : ", new") +
                     (into ? ", into a mirror" : ", beside"));
        MemoryFileSystem fs;
        fs.Put("/p/a.txt", c.text);
        const std::string out = into ? "/q/a.txt" : "/p/$a.txt";
        fs.PutFolder("/q");
        if (replaces) fs.Put(out, "old");
        ScriptedDialogs dialogs({7});  // the variant APp is left as it is
        const EngineContext context{fs, dialogs};
        const ConvertResult r =
            into ? ConvertFileContentsInto(context, out, "/p/a.txt", "Xyz", "App")
                 : ConvertFileContents(context, "/p/a.txt", "Xyz", "App");
        EXPECT_TRUE(r.failure.ok()) << r.failure.ToString();
        EXPECT_EQ(dialogs.questions.size(), static_cast<std::size_t>(c.questions));
        EXPECT_TRUE(fs.Contents(out) == c.expected);
        const std::vector<FolderEntry> entries = fs.ListFolder(into ? "/q" : "/p").value();
        EXPECT_EQ(entries.size(), into ? 1u : 2u);  // no temporary left behind
      }
    }
  }
}

// Records the site of each question.
class SiteDialogs : public ScriptedDialogs {
 public:
  using ScriptedDialogs::ScriptedDialogs;
  bool WantsVariantSites() const override { return true; }
  void ShowVariantSite(const VariantSite& site) override {
    lines.emplace_back(site.line);
    offsets.push_back(site.offset);
  }
  std::vector<std::string> lines;
  std::vector<std::size_t> offsets;
};

TEST(EncodingFile, AQuestionShowsTheTextInTheSystemsCodePage) {
  const struct {
    const char* what;
    CodePage system;
    Spelling spelling;
  } cases[] = {
      {"Shift-JIS on a UTF-8 system", CodePage::kUtf8, Spelling::kShiftJis},
      {"UTF-8 on a Shift-JIS system", CodePage::kShiftJis, Spelling::kUtf8},
      {"UTF-8 with a mark on a Shift-JIS system", CodePage::kShiftJis, Spelling::kUtf8Marked},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PathRules rules;
    rules.code_page = c.system;
    MemoryFileSystem fs(rules);
    fs.Put("/p/a.txt", Spelled("表示 Myapp 表\r\n", c.spelling));
    SiteDialogs dialogs({7});  // not converted
    const ConvertResult r =
        ConvertFileContents(EngineContext{fs, dialogs}, "/p/a.txt", "NewTool", "MyApp");
    EXPECT_TRUE(r.failure.ok()) << r.failure.ToString();
    ASSERT_EQ(dialogs.lines.size(), 1u);
    // The line as the system spells it, the variant where it stands there.
    const std::string shown_line = Typed("表示 Myapp 表", c.system);
    EXPECT_EQ(dialogs.lines[0].substr(0, shown_line.size()), shown_line);
    EXPECT_EQ(dialogs.lines[0].substr(dialogs.offsets[0], 5), "Myapp");
    EXPECT_EQ(fs.Contents("/p/$a.txt"), Spelled("表示 Myapp 表\r\n", c.spelling));
  }
}

}  // namespace
}  // namespace zandrel
