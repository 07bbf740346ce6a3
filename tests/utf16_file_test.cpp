/*
 * Converts files on disk whose text is UTF-16, or UTF-8 in a system of another code page, and
 * checks the output's bytes, the step count and the remark. A table of cases runs through
 * ConvertFileContents, which writes a "$" file beside the source, and again through
 * ConvertFileContentsInto, which writes a given destination. Further tests cover stops, text of
 * several blocks and injected file system failures. The cases of one test share a temporary
 * directory, so files left by one are still there for the next. Both functions take TO before
 * FROM, while the table lists FROM first.
 */
#include <gtest/gtest.h>

#include <deque>

#include "engine/convert_file.h"
#include "platform/default_platform.h"
#include "platform/forwarding_file_system.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/scripted_dialogs.h"
#include "tests/support/program_text.h"
#include "tests/support/temp_dir.h"
#include "tests/utf16_support/utf16_text.h"

namespace zandrel {
namespace {

using testing::Exists;
using testing::ProgramText;
using testing::ReadFile;
using testing::TempDir;
using testing::Utf16Bytes;
using testing::WriteFile;

constexpr ByteOrder kLe = ByteOrder::kLittle;
constexpr ByteOrder kBe = ByteOrder::kBig;

// The POSIX file system with another system code page.
class CodePageFileSystem final : public ForwardingFileSystem {
 public:
  CodePageFileSystem(FileSystem& target, CodePage code_page)
      : ForwardingFileSystem(target), code_page_(code_page) {}
  PathRules Rules() const override {
    PathRules rules = ForwardingFileSystem::Rules();
    rules.code_page = code_page_;
    return rules;
  }

 private:
  CodePage code_page_;
};

// The trailing fields have defaults, so a row without a remark in a UTF-8 system ends at `result`.
// A row that needs another code page must spell out `notice` too, even when it is "".
struct FileCase {
  const char* label;
  std::string from, to;  // UTF-8, or Shift-JIS where `code_page` says so
  std::string input;
  std::deque<int> answers;
  std::string expected;  // the "$" file's bytes; an unsound input is expected back unchanged
  int result;
  const char* notice = "";  // a part of the notice's reason; "" when there is none
  CodePage code_page = CodePage::kUtf8;
};

const std::string kOdd = "\x41";  // one byte past the last unit
const std::string kYorugataApuri = "\x96\xE9\x8C\x5E\x83\x41\x83\x76\x83\x8A";  // 夜型アプリ

// The exact, all-lower and all-upper spellings are replaced without a question, while another mix
// of case needs an answer: in the first row Myapp uses up the 6, and the count is 4. The UTF-32
// input needs its explicit length of 8, because a string built from the bare literal would end at
// the first NUL. Its first two bytes are also the little-endian UTF-16 mark, so the NULs after
// them are needed to tell the two apart.
std::vector<FileCase> Cases() {
  const std::u16string lone_high(1, char16_t{0xD800}), lone_low(1, char16_t{0xDC00});
  // The mark takes bytes 0 and 1 and the first line bytes 2 to 15, so byte 15, left out below, is
  // the high half of its LF. From there the bytes pair up wrongly: at byte 24 stand 00 0D, which
  // little-endian reads as 0x0D00, a CR with its halves swapped, and that is the offset the notice
  // names.
  const std::string in_step = Utf16Bytes(u"MyApp\r\nmyapp\r\n", kLe);
  // A byte lost after the first line: the second line's units are out of step.
  const std::string lost_byte = in_step.substr(0, 15) + in_step.substr(16);
  // clang-format off
  return {
      {"LE, every case form, CR LF kept", "MyApp", "NewTool",
       Utf16Bytes(u"#include \"MyApp.h\"\r\nmyapp MYAPP\r\nMyapp\r\n", kLe), {6},
       Utf16Bytes(u"#include \"NewTool.h\"\r\nnewtool NEWTOOL\r\nNewTool\r\n", kLe), 4},
      {"BE, every case form", "MyApp", "NewTool", Utf16Bytes(u"myapp MYAPP\nMyApp Myapp", kBe),
       {6}, Utf16Bytes(u"newtool NEWTOOL\nNewTool NewTool", kBe), 4},
      {"answer 7", "MyApp", "NewTool", Utf16Bytes(u"Myapp x myapp MyApp\r\n", kLe), {7},
       Utf16Bytes(u"Myapp x myapp NewTool\r\n", kLe), 1},
      {"unpaired surrogates stay", "MyApp", "NewTool",
       Utf16Bytes(lone_low + u"MyApp" + lone_high + u"\n" + lone_high, kLe), {},
       Utf16Bytes(lone_low + u"NewTool" + lone_high + u"\n" + lone_high, kLe), 1},
      {"an odd last byte stays", "MyApp", "NewTool", Utf16Bytes(u"MyApp", kLe) + kOdd, {},
       Utf16Bytes(u"NewTool", kLe) + kOdd, 1},
      {"an odd last byte after a line end, BE", "MyApp", "NewTool",
       Utf16Bytes(u"x MYAPP\n", kBe) + kOdd, {}, Utf16Bytes(u"x NEWTOOL\n", kBe) + kOdd, 1},
      {"Japanese from and to in UTF-8", "アプリ", "ツール",
       Utf16Bytes(u"IDS_APP \"アプリ\"\r\nアプリ.ico\r\n", kLe), {},
       Utf16Bytes(u"IDS_APP \"ツール\"\r\nツール.ico\r\n", kLe), 2},
      {"Japanese from and to in Shift-JIS", "\x83\x41\x83\x76\x83\x8A", "\x83\x63\x81\x5B\x83\x8B",
       Utf16Bytes(u"アプリ\r\n", kBe), {}, Utf16Bytes(u"ツール\r\n", kBe), 1, "",
       CodePage::kShiftJis},
      {"a byte-order mark only", "MyApp", "NewTool", Utf16Bytes(u"", kLe), {}, Utf16Bytes(u"", kLe), 0},
      {"a byte-order mark and an odd byte", "MyApp", "NewTool", Utf16Bytes(u"", kBe) + kOdd, {},
       Utf16Bytes(u"", kBe) + kOdd, 0},
      {"an empty file", "MyApp", "NewTool", "", {}, "", 0},
      {"no mark: bytes, where the UTF-16 spelling is not found", "MyApp", "NewTool",
       Utf16Bytes(u"MyApp MyApp", kLe, false), {}, Utf16Bytes(u"MyApp MyApp", kLe, false), 0},
      {"the mark is never taken for text", "\xEF\xBB\xBFMy", "x", Utf16Bytes(u"\uFEFFMy", kLe), {},
       Utf16Bytes(u"x", kLe), 1},
      {"a byte lost in the middle: copied unchanged", "MyApp", "NewTool", lost_byte, {}, lost_byte,
       0, "out of step at byte 24"},
      {"the other byte order after the mark: copied unchanged", "MyApp", "NewTool",
       "\xFF\xFE" + Utf16Bytes(u"MyApp\n", kBe, false), {}, "\xFF\xFE" + Utf16Bytes(u"MyApp\n", kBe, false),
       0, "out of step at byte 12"},
      {"a mark of the other order inside: copied unchanged", "MyApp", "NewTool",
       Utf16Bytes(u"MyApp\n", kLe) + Utf16Bytes(u"MyApp", kBe), {},
       Utf16Bytes(u"MyApp\n", kLe) + Utf16Bytes(u"MyApp", kBe), 0, "other order at byte 14"},
      {"UTF-32: copied unchanged", "MyApp", "NewTool", std::string("\xFF\xFE\0\0M\0\0\0", 8), {},
       std::string("\xFF\xFE\0\0M\0\0\0", 8), 0, "UTF-32"},
      {"a from that is no text: converted as bytes", "\xFFMy", "x",
       Utf16Bytes(u"My", kLe) + "\xFFMy", {}, Utf16Bytes(u"My", kLe) + "x", 1, "converted as bytes"},

      // UTF-8 text (a byte-order mark or an XML declaration says so) in a system of another code
      // page gets FROM and TO in UTF-8.
      {"UTF-8 with a mark, Japanese TO in Shift-JIS", "MyApp", kYorugataApuri,
       "\xEF\xBB\xBF<Name>MyApp</Name>\r\n<Dir>myapp</Dir>\r\n", {},
       "\xEF\xBB\xBF<Name>夜型アプリ</Name>\r\n<Dir>夜型アプリ</Dir>\r\n", 2, "", CodePage::kShiftJis},
      {"UTF-8 declared by XML, Japanese FROM and TO", "\x83\x41\x83\x76\x83\x8A", kYorugataApuri,
       "<?xml version='1.0' encoding='UTF-8'?>\n<a>アプリ</a>\n", {},
       "<?xml version='1.0' encoding='UTF-8'?>\n<a>夜型アプリ</a>\n", 1, "", CodePage::kShiftJis},
      {"UTF-8 in code page 1252", "Caf\xE9", "Th\xE9",
       "\xEF\xBB\xBF" "Café café\n", {}, "\xEF\xBB\xBF" "Thé thé\n", 2, "",
       CodePage::SingleByte(1252)},
      {"UTF-8 in a UTF-8 system: as ever", "MyApp", "夜型アプリ", "\xEF\xBB\xBFMyApp myapp\n", {},
       "\xEF\xBB\xBF夜型アプリ 夜型アプリ\n", 2},
      {"no mark, no declaration: Shift-JIS bytes", "MyApp", kYorugataApuri,
       "<Name>MyApp</Name>\r\n", {}, "<Name>" + kYorugataApuri + "</Name>\r\n", 1, "",
       CodePage::kShiftJis},
      {"a TO that is no Shift-JIS: converted as bytes", "MyApp", "\x83", "\xEF\xBB\xBFMyApp\n",
       {}, "\xEF\xBB\xBF\x83\n", 1, "its UTF-8 text was converted as bytes", CodePage::kShiftJis},
  };
  // clang-format on
}

class Utf16FileTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Must stay declared before `real`: members are initialized in that order, and `real` binds to
  // the object this pointer owns.
  const std::unique_ptr<FileSystem> system = DefaultFileSystem();
  FileSystem& real = *system;
};

TEST_F(Utf16FileTest, DroppedFilesAndTreeFilesAreConvertedInTheirEncoding) {
  for (const FileCase& c : Cases()) {
    SCOPED_TRACE(c.label);
    CodePageFileSystem fs(real, c.code_page);
    const std::string source = dir / "app.rc";
    WriteFile(source, c.input);
    // An output from an earlier run must be replaced as a whole. Even the empty input has to leave
    // a "$" file of no bytes here, not the old text.
    WriteFile(dir / "$app.rc", "old content to be replaced");
    ScriptedDialogs dialogs(c.answers);
    const ConvertResult single =
        ConvertFileContents(EngineContext{fs, dialogs}, source, c.to, c.from);
    EXPECT_EQ(single.result, c.result);
    EXPECT_TRUE(single.failure.ok()) << single.failure.ToString();
    EXPECT_EQ(ReadFile(dir / "$app.rc"), c.expected);
    EXPECT_EQ(ReadFile(source), c.input);
    const std::string_view notice = c.notice;
    if (notice.empty()) {
      EXPECT_FALSE(single.remark) << single.remark->ToString();
    } else {
      ASSERT_TRUE(single.remark);
      // The order of these tests matters. The notice "its UTF-8 text was converted as bytes" holds
      // both "UTF-8" and "bytes", so "UTF-8" is looked for first. Notices such as "out of step at
      // byte 24" hold "byte" but not "bytes" and fall through to the copied kind.
      const RemarkKind kind = notice == "UTF-32"                    ? RemarkKind::kUtf32Copied
                              : notice.find("UTF-8") != notice.npos ? RemarkKind::kUtf8AsBytes
                              : notice.find("bytes") != notice.npos ? RemarkKind::kUtf16AsBytes
                                                                    : RemarkKind::kUtf16Copied;
      EXPECT_EQ(single.remark->kind, kind);
      EXPECT_EQ(single.remark->path, source);
      EXPECT_NE(single.remark->reason.find(c.notice), std::string::npos) << single.remark->reason;
    }

    ScriptedDialogs tree_dialogs(c.answers);
    // From the second case on, this file already holds the previous case's output, so a finished
    // conversion must replace it.
    const std::string destination = dir / "mirror.rc";
    const ConvertResult into =
        ConvertFileContentsInto(EngineContext{fs, tree_dialogs}, destination, source, c.to, c.from);
    EXPECT_EQ(into.result, c.result);
    EXPECT_EQ(ReadFile(destination), c.expected);
    EXPECT_EQ(into.remark, single.remark);
    // Only the number of questions is compared, because the wording differs: a tree conversion's
    // question also names the source file.
    EXPECT_EQ(tree_dialogs.questions.size(), dialogs.questions.size());
  }
}

TEST_F(Utf16FileTest, StopsAreThoseOfByteText) {
  const std::string source = dir / "res/app.rc";
  // The first line matches exactly, and the other two are different variants. Answer 2 stops at
  // Myapp with one line finished. Answer 1 accepts Myapp for the rest of the file, so myAPP on the
  // third line stops the run with two lines finished and one notice. The single conversion leaves
  // no "$" file after either stop, while the tree's destination keeps the finished lines.
  WriteFile(source, Utf16Bytes(u"MyApp\r\nMyapp\r\nmyAPP\r\n", kLe));
  const struct {
    const char* label;
    std::deque<int> answers;
    std::string partial;  // what the tree's destination holds after the stop
    std::size_t notices;
  } cases[] = {
      {"answer 2", {2}, Utf16Bytes(u"NewTool\r\n", kLe), 0},
      {"a second variant under replace-all", {1}, Utf16Bytes(u"NewTool\r\nNewTool\r\n", kLe), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedDialogs dialogs(c.answers);
    EXPECT_EQ(ConvertFileContents(EngineContext{real, dialogs}, source, "NewTool", "MyApp").result,
              -1);
    EXPECT_FALSE(Exists(dir / "res/$app.rc"));
    EXPECT_EQ(dialogs.notices.size(), c.notices);

    ScriptedDialogs tree_dialogs(c.answers);
    // Named after the label, so each case starts without a destination and the partial text read
    // below comes from its own run.
    const std::string destination = dir / (std::string(c.label) + ".rc");
    EXPECT_EQ(ConvertFileContentsInto(EngineContext{real, tree_dialogs}, destination, source,
                                      "NewTool", "MyApp")
                  .result,
              -1);
    EXPECT_EQ(ReadFile(destination), c.partial);
    // A destination that existed is left as it was.
    ScriptedDialogs again(c.answers);
    EXPECT_EQ(
        ConvertFileContentsInto(EngineContext{real, again}, destination, source, "NewTool", "MyApp")
            .result,
        -1);
    EXPECT_EQ(ReadFile(destination), c.partial);
    ASSERT_EQ(tree_dialogs.questions.size(), 1u);
    EXPECT_EQ(tree_dialogs.questions[0],
              ProgramText("変換元ファイル") + source +
                  ProgramText("にて\r\n入力値以外の'Myapp'も変換しますか？"));
  }
}

TEST_F(Utf16FileTest, LinesAcrossBlocksAndUnsoundTextFarIn) {
  // More than two 1 MiB blocks, with an occurrence across each block boundary and a line longer
  // than a block.
  std::u16string text, expected_text;
  int expected_steps = 0;
  // The line is 15 units long, and the bound ends the loop while the text is still shorter than
  // the wanted start of the next occurrence, so the unsigned subtraction for `pad` cannot wrap.
  // With 1 << 19 = 524288 the loop stops after 34952 lines at 524280 units; the pad is then 5, and
  // the occurrence takes units 524285 to 524289.
  while (text.size() + 15 < (1u << 19) - 3) {
    text += u"abc MyApp xyz\r\n";
    expected_text += u"abc NewTool xyz\r\n";
    ++expected_steps;
  }
  // The next occurrence begins 3 units before the first block's end.
  const std::size_t pad = (1u << 19) - 3 - text.size();
  text.append(pad, u'-');
  expected_text.append(pad, u'-');
  text += u"MyApp\r\n";
  expected_text += u"NewTool\r\n";
  text += std::u16string(3u << 19, u'x') + u"myapp\r\n";
  expected_text += std::u16string(3u << 19, u'x') + u"newtool\r\n";
  expected_steps += 2;
  const std::string input = Utf16Bytes(text, kBe) + kOdd;
  WriteFile(dir / "big.rc", input);
  ScriptedDialogs dialogs;
  const ConvertResult r =
      ConvertFileContents(EngineContext{real, dialogs}, dir / "big.rc", "NewTool", "MyApp");
  EXPECT_EQ(r.result, expected_steps);
  EXPECT_TRUE(ReadFile(dir / "$big.rc") == Utf16Bytes(expected_text, kBe) + kOdd);

  // A byte lost beyond the first block: the output is still a copy of the input.
  const std::string lost = input.substr(0, (3u << 20) + 1) + input.substr((3u << 20) + 2);
  // The byte is lost in the long run of x, after thousands of occurrences in sound text.
  // Replacements made up to there must show neither in the output nor in the count, so the result
  // is 0.
  WriteFile(dir / "lost.rc", lost);
  const ConvertResult copied =
      ConvertFileContents(EngineContext{real, dialogs}, dir / "lost.rc", "NewTool", "MyApp");
  EXPECT_EQ(copied.result, 0);
  EXPECT_TRUE(copied.remark);
  EXPECT_TRUE(ReadFile(dir / "$lost.rc") == lost);
}

// A failure is told by `failure`, not by the number alone: ConvertFileContents gives 0, the same
// as for a file with nothing to replace, while ConvertFileContentsInto gives -1.
TEST_F(Utf16FileTest, FailuresKeepTheirReasonAndLeaveNoOutput) {
  const std::string sound = Utf16Bytes(u"MyApp\r\nmyapp\r\n", kLe);
  const std::string unsound = sound.substr(0, 15) + sound.substr(16);
  const struct {
    const char* label;
    std::string input;
    FsOp op;
    int nth;  // the failing call of `op`
    // What the failure says was being done, which can differ from the call that failed: a failed
    // copy is reported as a write.
    FsAction action;
    bool notice;
  } cases[] = {
      {"the first read", sound, FsOp::kRead, 0, FsAction::kRead, false},
      {"a read after the mark", sound, FsOp::kRead, 1, FsAction::kRead, false},
      {"a write", sound, FsOp::kWrite, 0, FsAction::kWrite, false},
      {"the copy of unsound text", unsound, FsOp::kCopy, 0, FsAction::kWrite, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteFile(dir / "app.rc", c.input);
    // Only the conversion goes through this wrapper. The test's own helpers take a path alone, so
    // the injected fault does not touch them.
    FaultyFileSystem fs(real);
    fs.FailOp(c.op, c.nth, /*sticky=*/true);
    ScriptedDialogs dialogs;
    const ConvertResult single =
        ConvertFileContents(EngineContext{fs, dialogs}, dir / "app.rc", "NewTool", "MyApp");
    EXPECT_EQ(single.result, 0);
    EXPECT_FALSE(single.failure.ok());
    EXPECT_EQ(single.failure.action(), c.action);
    EXPECT_EQ(single.remark.has_value(), c.notice);
    EXPECT_FALSE(Exists(dir / "$app.rc"));

    FaultyFileSystem tree_fs(real);
    tree_fs.FailOp(c.op, c.nth, /*sticky=*/true);
    const ConvertResult into = ConvertFileContentsInto(
        EngineContext{tree_fs, dialogs}, dir / "mirror.rc", dir / "app.rc", "NewTool", "MyApp");
    EXPECT_EQ(into.result, -1);
    EXPECT_FALSE(into.failure.ok());
    EXPECT_EQ(ReadFile(dir / "app.rc"), c.input);
  }
}

}  // namespace
}  // namespace zandrel
