/*
 * Runs small files through both conversion calls and compares the output bytes, the result and the
 * failure. The single-file call writes a "$" file beside its source; the folder-mode call takes
 * the destination first and the source second. They report differently: a failed read or write
 * gives 0 in the first and -1 in the second, while a cancelled question gives -1 in both. As 0 is
 * also the result of a text without replacements, a test has to look at the failure or the output
 * too. Questions about odd case forms are answered by scripted numbers, such as 6 to replace and 2
 * to cancel.
 */
#include "engine/convert_file.h"

#include <gtest/gtest.h>

#include "platform/default_platform.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/memory_file_system.h"
#include "platform/testing/scripted_dialogs.h"
#include "tests/support/convert_file_fixture.h"
#include "tests/support/program_text.h"
#include "tests/support/system_reason.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::Exists;
using testing::NoSuchFileReason;
using testing::NoSuchFolderReason;
using testing::ProgramText;
using testing::ReadFile;
using testing::WriteFile;

using ConvertFileTest = testing::ConvertFileFixture;

// MyApp, myapp and MYAPP are replaced in their own case form without a question. Only Myapp is
// asked about, and 6 turns it into TO as given, NewTool, which makes four. The CR LF pairs and the
// text after the 0x1A byte must come through, so that byte does not end the text.
TEST_F(ConvertFileTest, WritesTheDollarFileBesideTheSource) {
  const std::string source = dir / "MyApp.cpp";
  const std::string text = "#include \"MyApp.h\"\r\nmyapp MYAPP\r\nMyapp\r\n\x1a tail";
  WriteFile(source, text);
  EXPECT_EQ(Convert(source, {6}), 4);
  EXPECT_EQ(ReadFile(dir / "$MyApp.cpp"),
            "#include \"NewTool.h\"\r\nnewtool NEWTOOL\r\nNewTool\r\n\x1a tail");
  EXPECT_EQ(ReadFile(source), text);
}

TEST_F(ConvertFileTest, EmptyAndUnchangedFilesStillGetTheirCopy) {
  for (const std::string& text : {std::string(), std::string("no name here\nnor here")}) {
    SCOPED_TRACE(text);
    WriteFile(dir / "a.txt", text);
    // The old content shows that a copy was really written: the result 0 alone could also stand
    // for a failure.
    WriteFile(dir / "$a.txt", "old content to be replaced");
    EXPECT_EQ(Convert(dir / "a.txt"), 0);
    EXPECT_EQ(ReadFile(dir / "$a.txt"), text);
  }
}

TEST_F(ConvertFileTest, CancelAndAbortDeleteTheOutput) {
  const std::string source = dir / "a.cpp";
  const std::string text = "MyApp\nMyapp x\nmyAPP\n";
  WriteFile(source, text);
  // The first line needs no answer, so the question comes from Myapp on the second line, after a
  // replacement was already made. An answer of 2 drops that work without a notice.
  EXPECT_EQ(Convert(source, {2}), -1);
  EXPECT_FALSE(Exists(dir / "$a.cpp"));
  EXPECT_TRUE(dialogs.notices.empty());

  EXPECT_EQ(Convert(source, {1}), -1);
  EXPECT_FALSE(Exists(dir / "$a.cpp"));
  ASSERT_EQ(dialogs.notices.size(), 1u);
  // The spelling myAPP stands only on the third line, so the notice is about a place beyond the
  // Myapp of the second line.
  EXPECT_NE(dialogs.notices[0].find("myAPP"), std::string::npos);
  EXPECT_EQ(ReadFile(source), text);
}

TEST_F(ConvertFileTest, NeverWritesIntoItsOwnPath) {
  WriteFile(dir / "c.cpp", "MyApp\n");
  // The result -2 keeps this case apart from the -1 of other folder-mode failures. The source must
  // keep its bytes, since writing to it would destroy the text still to be read.
  EXPECT_EQ(ConvertInto(dir / "c.cpp", dir / "c.cpp"), -2);
  EXPECT_EQ(failure.ToString(),
            "cannot write " + (dir / "c.cpp") + ": the destination is the source");
  EXPECT_EQ(ReadFile(dir / "c.cpp"), "MyApp\n");
}

TEST_F(ConvertFileTest, SourceThatDoesNotOpenWritesNothing) {
  const std::string missing = dir / "missing.cpp";
  EXPECT_EQ(Convert(missing), 0);
  EXPECT_FALSE(Exists(dir / "$missing.cpp"));
  EXPECT_EQ(failure.ToString(), "cannot read " + missing + ": " + NoSuchFileReason());
  // The same missing source that gave 0 above gives -1 in folder mode, and no empty destination
  // may be left behind.
  EXPECT_EQ(ConvertInto(dir / "out.cpp", missing), -1);
  EXPECT_FALSE(Exists(dir / "out.cpp"));
  EXPECT_EQ(failure.code(), FsCode::kNotFound);
  // A destination in a folder that does not exist.
  WriteFile(dir / "a.cpp", "MyApp");
  // The conversion does not make missing folders. The source is readable here, so the failure has
  // to name the destination.
  EXPECT_EQ(ConvertInto(dir / "no/such/out.cpp", dir / "a.cpp"), -1);
  EXPECT_EQ(failure.ToString(),
            "cannot write " + (dir / "no/such/out.cpp") + ": " + NoSuchFolderReason());
}

TEST_F(ConvertFileTest, StopInFolderModeKeepsTheLinesBefore) {
  const std::string source = dir / "a.cpp";
  WriteFile(source, "MyApp 1\nmyapp 2\nMyapp 3\nMyApp 4\n");
  // Folder mode keeps what it wrote before the stop, where single-file mode deletes it. The first
  // two lines need no question; the cancel at Myapp keeps out that line and also the plain MyApp
  // after it.
  EXPECT_EQ(ConvertInto(dir / "out.cpp", source, {2}), -1);
  EXPECT_EQ(ReadFile(dir / "out.cpp"), "NewTool 1\nnewtool 2\n");
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0], ProgramText("変換元ファイル") + source +
                                      ProgramText("にて\r\n入力値以外の'Myapp'も変換しますか？"));
}

// Many lines over several read blocks, with one very long line: the output must equal a plain
// replacement (only lower, upper and exact forms occur, so nothing is asked).
TEST_F(ConvertFileTest, BlocksAndLongLinesConvertLikeOneText) {
  std::string text, expected;
  for (int i = 0; i < 60000; ++i) {
    const std::string pad(i % 97, static_cast<char>('a' + i % 26));
    // MyAp is one letter short of FROM and must stay. The padding of 0 to 96 equal letters shifts
    // where each name falls, so names can land across the edge of a read block.
    static const char* const kForms[][2] = {
        {"myapp", "newtool"}, {"MYAPP", "NEWTOOL"}, {"MyApp", "NewTool"}, {"MyAp", "MyAp"}};
    const auto& form = kForms[i % 4];
    text += pad + form[0] + " " + std::to_string(i) + "\n";
    expected += pad + form[1] + " " + std::to_string(i) + "\n";
  }
  const std::string long_line = std::string(3 << 20, 'z') + "MyApp";
  text += long_line + "\n" + "last MyApp without a line feed";
  expected += std::string(3 << 20, 'z') + "NewTool\nlast NewTool without a line feed";
  WriteFile(dir / "big.txt", text);
  // Three of the four forms are replaced: 60000 * 3 / 4 = 45000. The other 2 are the MyApp that
  // ends the 3 MiB line and the one in the last line, which has no line feed.
  EXPECT_EQ(Convert(dir / "big.txt"), 45000 + 2);
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of text.
  EXPECT_TRUE(ReadFile(dir / "$big.txt") == expected);
}

// A read or a write that fails leaves no truncated output behind in single-file mode, and stops
// folder mode with -1.
TEST_F(ConvertFileTest, FailedReadOrWriteIsNoSuccess) {
  WriteFile(dir / "a.cpp", "MyApp\n");
  // A failing close counts like a failing write, because data may reach the disk only then.
  for (FsOp op : {FsOp::kRead, FsOp::kWrite, FsOp::kClose}) {
    SCOPED_TRACE(FsOpName(op));
    FaultyFileSystem faulty(*fs);
    faulty.FailOp(op, 0);
    ScriptedDialogs none;
    const std::string reason = ": " + InjectedReason();
    // Only a failed read is blamed on the source; a failed write or close names the output.
    const std::string expected = op == FsOp::kRead ? "cannot read " + (dir / "a.cpp") + reason
                                                   : "cannot write " + (dir / "$a.cpp") + reason;
    const ConvertResult single =
        ConvertFileContents(EngineContext{faulty, none}, dir / "a.cpp", "NewTool", "MyApp");
    EXPECT_EQ(single.result, 0);
    EXPECT_EQ(single.failure.ToString(), expected);
    EXPECT_FALSE(Exists(dir / "$a.cpp"));
    // The second call gets its own wrapper, so its fault does not depend on what the first call
    // used up.
    FaultyFileSystem faulty_into(*fs);
    faulty_into.FailOp(op, 0);
    const ConvertResult into = ConvertFileContentsInto(
        EngineContext{faulty_into, none}, dir / "b.cpp", dir / "a.cpp", "NewTool", "MyApp");
    EXPECT_EQ(into.result, -1);
    EXPECT_EQ(into.failure.path(), op == FsOp::kRead ? dir / "a.cpp" : dir / "b.cpp");
    EXPECT_EQ(ReadFile(dir / "a.cpp"), "MyApp\n");
  }
}

// Rewrites the source in place when it is asked about a variant, then answers 6.
class RewritingDialogs final : public ScriptedDialogs {
 public:
  RewritingDialogs(MemoryFileSystem& files, std::string path, std::string bytes)
      : ScriptedDialogs({6}), files_(files), path_(std::move(path)), bytes_(std::move(bytes)) {}
  // The rewrite happens before the answer is given, so the file has already changed when the
  // conversion goes on.
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override {
    EXPECT_TRUE(files_.Rewrite(path_, bytes_));
    return ScriptedDialogs::VariantPrompt(question);
  }

 private:
  // Held by reference, so the file system must outlive the dialogs.
  MemoryFileSystem& files_;
  std::string path_, bytes_;
};

// A source read by blocks and rewritten while a question waits is no conversion: a failure that
// names it, no new output, a replaced one as it was.
TEST(ConvertFileChanged, ASourceRewrittenWhileAQuestionWaitsIsAFailure) {
  const std::string text = "MyApp one\nMyapp two\nMyApp three\n";
  // The text is 32 bytes long. The first change keeps that size, so comparing sizes would miss it;
  // the second leaves 5 bytes; the third adds 5 and leaves the first 32 as they were.
  const struct {
    const char* label;
    std::string rewritten;
  } kChanges[] = {
      {"the same size", std::string(text.size(), 'x')},
      {"cut short", "MyApp"},
      {"grown", text + "more\n"},
  };
  for (const auto& c : kChanges) {
    for (const bool replaces : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (replaces ? ", replacing" : ", new"));
      MemoryFileSystem files;
      files.Put("/p/a.cpp", text);
      if (replaces) files.Put("/p/$a.cpp", "the old output");
      RewritingDialogs dialogs(files, "/p/a.cpp", c.rewritten);
      const ConvertResult r = ConvertFileContents({files, dialogs}, "/p/a.cpp", "NewTool", "MyApp");
      EXPECT_EQ(r.result, 0);
      EXPECT_EQ(r.failure.ToString(), "cannot read /p/a.cpp: the file changed while it was read");
      EXPECT_EQ(files.Contents("/p/$a.cpp"),
                replaces ? std::optional<std::string>("the old output") : std::nullopt);
      // The question of the first conversion rewrote the source, so the original text has to go
      // back before folder mode is tried.
      files.Put("/p/a.cpp", text);
      RewritingDialogs into_dialogs(files, "/p/a.cpp", c.rewritten);
      const ConvertResult into =
          ConvertFileContentsInto({files, into_dialogs}, "/q.cpp", "/p/a.cpp", "NewTool", "MyApp");
      EXPECT_EQ(into.result, -1);
      EXPECT_EQ(into.failure.ToString(), r.failure.ToString());
    }
  }
}

TEST(SingleFileOutputPath, SplitsAtTheLastSeparatorOnly) {
  const PathRules posix{'/', CodePage::kUtf8, 4095};
  EXPECT_EQ(SingleFileOutputPath(posix, "/a/b/c.txt"), "/a/b/$c.txt");
  EXPECT_EQ(SingleFileOutputPath(posix, "/$x"), "/$$x");
  EXPECT_EQ(SingleFileOutputPath(posix, "nosep"), "");
  // In Shift-JIS the trail byte of 表 (0x95 0x5C) is no separator.
  const PathRules windows{'\\', CodePage::kShiftJis, 255};
  // Taking the last 0x5C byte for the separator would split inside the second 表 and put the "$"
  // right before ".txt". The last real separator stands before the a, so the "$" goes there.
  EXPECT_EQ(SingleFileOutputPath(windows, "D:\\\x95\x5C\\a\x95\x5C.txt"),
            "D:\\\x95\x5C\\$a\x95\x5C.txt");
}

}  // namespace
}  // namespace zandrel
