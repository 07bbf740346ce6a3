/*
 * Drops lists of files and folders on a temporary tree and checks the log text, the outcome
 * counts, the files on disk and what the host was told. A drop handles its items in order and
 * appends to the log as it goes, so an item that ends the walk leaves the earlier results in place
 * and the later items untouched. How the log ends tells why: a closing line after a finished drop,
 * other endings or none after a cancelled or refused one. The log alone is not enough, since a
 * failed read gets the same line as a file without replacements.
 */
#include "drop/drop_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "drop/messages.h"
#include "tests/support/drop_fixture.h"
#include "tests/support/expected_log.h"

namespace zandrel {
namespace {

using testing::CountsOf;
using testing::DropFixture;
using testing::Exists;
using testing::ExpectedLog;
using testing::OutcomeCounts;
using testing::ReadFile;
using testing::WriteFile;

class DropFilesTest : public DropFixture {
 protected:
  // These are the names for a drop whose options give none.
  DropFilesTest() {
    from = "MyApp";
    to = "NewTool";
  }
};

TEST_F(DropFilesTest, EmptyNamesRefuseTheDrop) {
  WriteFile(dir / "a.cpp", "MyApp");
  for (auto [given_from, given_to] : {std::pair{"", "NewTool"}, std::pair{"MyApp", ""}}) {
    const auto r =
        Drop({dir / "a.cpp"}, {.from = given_from, .to = given_to, .previous_log = "previous log"});
    // A refused drop hands back the earlier log as it was, without even a heading, and the host
    // gets one notice and no log text.
    EXPECT_EQ(r.log, "previous log");
    EXPECT_EQ(CountsOf(r.outcome), (OutcomeCounts{.end = DropEnd::kRefused}));
    // This holds on both passes only because host records the latest drop alone.
    EXPECT_EQ(host->notices(), std::vector<std::string>{std::string(drop_text::kEmptyNamesNotice)});
    EXPECT_TRUE(host->appended.empty());
  }
  EXPECT_FALSE(Exists(dir / "$a.cpp"));
}

TEST_F(DropFilesTest, EmptyDropListClosesAtOnce) {
  const auto r = Drop({}, {.previous_log = "previous log"});
  // With names given, even an empty drop starts a new log: the heading and the closing line
  // replace the previous text.
  EXPECT_EQ(r.log, ExpectedLog().Done());
  EXPECT_EQ(CountsOf(r.outcome), (OutcomeCounts{.end = DropEnd::kFinished}));
}

TEST_F(DropFilesTest, EachFileGetsItsLine) {
  WriteFile(dir / "Main.CPP", "MyApp myapp\n");
  WriteFile(dir / "plain.h", "nothing\n");
  WriteFile(dir / "logo.ico", "ICO MyApp");
  WriteFile(dir / "$logo.ico", "stale");
  WriteFile(dir / "Makefile", "MyApp");
  WriteFile(dir / "my.proj/Makefile", "MyApp");
  WriteFile(dir / "$x.txt", "MyApp");
  // Each item tests one rule. Main.CPP has its extension in capitals, logo.ico is copied without
  // replacing the name inside it, and Makefile has no extension, so it is skipped. The dot in
  // my.proj belongs to the folder and gives its Makefile none either. A leading "$" is nothing
  // special, so $x.txt becomes $$x.txt.
  const auto r = Drop({dir / "Main.CPP", dir / "plain.h", dir / "logo.ico", dir / "Makefile",
                       dir / "my.proj/Makefile", dir / "$x.txt", dir / "gone.txt"});
  EXPECT_EQ(r.log, ExpectedLog()
                       .Converted("Main.CPP", "$Main.CPP", 2)
                       .Unconverted("plain.h", "$plain.h")
                       .Unconverted("logo.ico", "$logo.ico")
                       .Skip("Makefile")
                       .Skip("Makefile")
                       .Converted("$x.txt", "$$x.txt", 1)
                       .Unconverted("gone.txt", "$gone.txt")
                       .Done());
  // plain.h is written without a replacement; gone.txt cannot be read.
  EXPECT_EQ(
      CountsOf(r.outcome),
      (OutcomeCounts{
          .end = DropEnd::kFinished, .converted = 3, .copied = 1, .skipped = 2, .failures = 1}));
  // The log line of gone.txt looks like that of plain.h, so this failure and the counts are what
  // tell them apart.
  ASSERT_EQ(host->failures.size(), 1u);
  EXPECT_EQ(host->failures[0].action(), FsAction::kRead);
  EXPECT_EQ(host->failures[0].code(), FsCode::kNotFound);
  EXPECT_EQ(host->failures[0].path(), dir / "gone.txt");
  EXPECT_EQ(ReadFile(dir / "$Main.CPP"), "NewTool newtool\n");
  EXPECT_EQ(ReadFile(dir / "$plain.h"), "nothing\n");
  EXPECT_EQ(ReadFile(dir / "$logo.ico"), "ICO MyApp");
  EXPECT_EQ(ReadFile(dir / "$$x.txt"), "NewTool");
  EXPECT_FALSE(Exists(dir / "$Makefile"));
  EXPECT_FALSE(Exists(dir / "$gone.txt"));
  // The host hears the heading, each file's line and the closing line, one at a time.
  ASSERT_EQ(host->appended.size(), 9u);
  std::string joined;
  for (const std::string& piece : host->appended) joined += piece;
  EXPECT_EQ(joined, r.log);
  // The first piece is the heading alone; the second completes the line of the first file, so the
  // host can show progress while the drop runs.
  EXPECT_EQ(host->appended[0], ExpectedLog().Unclosed());
  EXPECT_EQ(host->appended[0] + host->appended[1],
            ExpectedLog().Converted("Main.CPP", "$Main.CPP", 2).Unclosed());
}

// A "$" file that exists is replaced only once the user said so: one question per drop, before
// the first of them is written, with how many there are; ｷｬﾝｾﾙ ends the drop there.
TEST_F(DropFilesTest, ExistingOutputsAreAskedAboutOnce) {
  const std::string converted_a = ExpectedLog().Converted("a.cpp", "$a.cpp", 1).Unclosed();
  const std::string whole = ExpectedLog()
                                .Converted("a.cpp", "$a.cpp", 1)
                                .Converted("b.cpp", "$b.cpp", 1)
                                .Unconverted("c.ico", "$c.ico")
                                .Skip("x.zzz")
                                .Done();
  const struct {
    const char* label;
    std::vector<std::string> there;  // the "$" files that exist before the drop
    bool overwrite;
    // Each pair is the path the question names and the number of existing outputs it speaks for.
    std::vector<std::pair<std::string, int>> asked;
    std::string log;
    DropEnd end;
    std::string b_output;  // $b.cpp after the drop
  } cases[] = {
      {"none there", {}, true, {}, whole, DropEnd::kFinished, "NewTool"},
      {"the file of an unlisted type", {"$x.zzz"}, false, {}, whole, DropEnd::kFinished, "NewTool"},
      {"one there, replaced",
       {"$b.cpp"},
       true,
       {{dir / "$b.cpp", 1}},
       whole,
       DropEnd::kFinished,
       "NewTool"},
      {"two there, cancelled",
       {"$b.cpp", "$c.ico", "$x.zzz"},
       false,
       {{dir / "$b.cpp", 2}},
       converted_a + std::string(drop_text::kStoppedLine),
       DropEnd::kCancelled,
       "edited"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Outputs of the case before would otherwise count as existing ones.
    for (const char* name : {"$a.cpp", "$b.cpp", "$c.ico", "$x.zzz"}) {
      std::filesystem::remove(dir / name);
    }
    WriteFile(dir / "a.cpp", "MyApp");
    WriteFile(dir / "b.cpp", "MyApp");
    WriteFile(dir / "c.ico", "MyApp");
    WriteFile(dir / "x.zzz", "MyApp");
    for (const std::string& name : c.there) WriteFile(dir / name, "edited");
    const auto r = Drop({dir / "a.cpp", dir / "b.cpp", dir / "c.ico", dir / "x.zzz"},
                        {.overwrite_outputs = c.overwrite});
    EXPECT_EQ(r.log, c.log);
    EXPECT_EQ(r.outcome.end, c.end);
    EXPECT_EQ(host->outputs_existing, c.asked);
    EXPECT_EQ(ReadFile(dir / "$b.cpp"), c.b_output);
    // This holds for the cancelled case too: $a.cpp did not exist, so it was written before the
    // question.
    EXPECT_EQ(ReadFile(dir / "$a.cpp"), "NewTool");
  }
}

TEST_F(DropFilesTest, AbandonedFileEndsTheWalk) {
  WriteFile(dir / "1.cpp", "MyApp\n");
  WriteFile(dir / "2.cpp", "Myapp\n");
  WriteFile(dir / "3.cpp", "MyApp\n");
  const auto r = Drop({dir / "1.cpp", dir / "2.cpp", dir / "3.cpp"}, {.answers = {2}});
  // The log ends with the line of the abandoned file and has no closing line. Myapp in 2.cpp
  // raises the only question, and its cancel stops the whole drop, so 3.cpp is not reached
  // although it needs no answer.
  EXPECT_EQ(r.log, ExpectedLog().Converted("1.cpp", "$1.cpp", 1).Abandoned("2.cpp"));
  EXPECT_EQ(CountsOf(r.outcome), (OutcomeCounts{.end = DropEnd::kCancelled, .converted = 1}));
  EXPECT_TRUE(Exists(dir / "$1.cpp"));
  EXPECT_FALSE(Exists(dir / "$2.cpp"));
  EXPECT_FALSE(Exists(dir / "$3.cpp"));
}

TEST_F(DropFilesTest, FirstFolderEndsTheWalk) {
  WriteFile(dir / "a.txt", "MyApp");
  WriteFile(dir / "MyApp/x.txt", "MyApp");
  WriteFile(dir / "Other/MyApp.txt", "MyApp");
  WriteFile(dir / "b.txt", "MyApp");
  const auto r = Drop({dir / "a.txt", dir / "MyApp", dir / "Other", dir / "b.txt"});
  // The folder is converted into its mirror NewTool and the drop then closes normally, but with a
  // notice: neither the second folder nor the file after it is touched.
  EXPECT_EQ(r.log,
            ExpectedLog().Converted("a.txt", "$a.txt", 1).FolderDone(dir / "NewTool", 2).Done());
  EXPECT_EQ(host->notices(), std::vector<std::string>{std::string(drop_text::kFolderNotice)});
  EXPECT_EQ(ReadFile(dir / "NewTool/x.txt"), "NewTool");
  EXPECT_FALSE(Exists(dir / "Other/NewTool.txt"));
  EXPECT_FALSE(Exists(dir / "$b.txt"));
}

TEST_F(DropFilesTest, PathLongerThanThePlatformAllowsEndsTheDrop) {
  WriteFile(dir / "a.txt", "MyApp");
  const std::size_t max = fs->Rules().max_path;
  std::string longest = dir / "";
  // Fills the path up to exactly the limit. With a limit of 4095 and a folder part of 20 bytes,
  // separator included, 4071 letters and the 4 of ".txt" make 4095.
  longest += std::string(max - longest.size() - 4, 'x') + ".txt";
  ASSERT_EQ(longest.size(), max);
  const std::string name = longest.substr(dir.path().size() + 1);
  // The third path is one byte over the limit and ends the drop. The a.txt after it would convert
  // again if it were reached, so a count of 1 shows that it was not.
  const auto r = Drop({dir / "a.txt", longest, longest + "x", dir / "a.txt"});
  EXPECT_EQ(r.log,
            ExpectedLog().Converted("a.txt", "$a.txt", 1).Unconverted(name, "$" + name).Unclosed());
  // The longest path that is allowed names no file: it fails to read, then the next is refused.
  EXPECT_EQ(CountsOf(r.outcome),
            (OutcomeCounts{.end = DropEnd::kRefused, .converted = 1, .failures = 1}));
  EXPECT_EQ(host->notices(), std::vector<std::string>{std::string(drop_text::kPathTooLongNotice)});
}

}  // namespace
}  // namespace zandrel
