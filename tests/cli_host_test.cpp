// zandrel-cli's host: the question before writing into an existing mirror, and the log on stdout.
#include "cli/cli_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/program_text.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::ProgramText;

// A file of `dir` named `name`, holding `bytes`, open for reading and writing from its start.
std::FILE* FileWith(const testing::TempDir& dir, const char* name, std::string_view bytes) {
  testing::WriteFile(dir / name, bytes);
  // "r+" keeps the bytes just written and allows both reading and writing, where "w+" would empty
  // the file. The "b" keeps CR LF as two bytes on Windows too, which the cases with "\r\n" rely
  // on.
  std::FILE* f = std::fopen((dir / name).c_str(), "r+b");
  // A fatal assertion cannot be used in a function that returns a value, so a null pointer is
  // returned after the failure, and the tests of the questions stop on it with ASSERT_TRUE.
  EXPECT_NE(f, nullptr) << name;
  return f;
}

// Returns the whole content from the first byte, wherever the stream stood, and closes it, so `f`
// must not be used afterwards. The rewind is also what C requires between writing to a stream and
// reading from it.
std::string Drain(std::FILE* f) {
  std::string text;
  std::rewind(f);
  // `c` is an int so that the byte 0xFF, possible in non-ASCII text, is not mistaken for EOF.
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

// Only kAsk puts the question and reads input; the other modes tested print a notice and go on,
// even --answer cancel. Just "y" and "c" are answers: "Y", an empty line and "yes" each bring the
// answers up again, and the end of input counts as a refusal.
TEST(CliHost, AsksBeforeWritingIntoAnExistingMirror) {
  const std::string answers = ProgramText("[y] 上書き  [c] ｷｬﾝｾﾙ ? ") + "\n";
  const std::string question =
      "/p/BarApp exists already: write into it, overwriting the files it holds?\n" + answers;
  // A line that is no answer is told the answers, which are shown again.
  const std::string again = "zandrel-cli: not an answer: answer y or c\n" + answers;
  const std::string no_answer =
      "zandrel-cli: no answer on standard input: cancelled; --answer MODE decides without "
      "asking\n";
  const std::string notice =
      "zandrel-cli: /p/BarApp exists already: the files it holds will be overwritten\n";
  // It starts with a valid answer, so a host that looked only at the first character would go on.
  // Its 5000 characters must also count as one wrong line: the hint is expected once, and then the
  // "c" after it is read.
  const std::string too_long(5000, 'y');
  const struct {
    const char* name;
    AnswerMode mode;
    std::string input;
    bool goes_on;
    std::string err;
    std::string left;  // what stays unread on standard input
  } kCases[] = {
      {"y", AnswerMode::kAsk, "y\nn\n", true, question, "n\n"},
      {"c", AnswerMode::kAsk, "c\ny\n", false, question, "y\n"},
      {"end of input", AnswerMode::kAsk, "", false, question + no_answer, ""},
      {"end of input after a wrong line", AnswerMode::kAsk, "x\n", false,
       question + again + no_answer, ""},
      {"other lines ask again", AnswerMode::kAsk, "Y\n\nyes\ny\n", true,
       question + again + again + again, ""},
      {"a line too long asks again", AnswerMode::kAsk, too_long + "\nc\n", false, question + again,
       ""},
      {"CR LF", AnswerMode::kAsk, "y\r\n", true, question, ""},
      {"--answer all", AnswerMode::kAll, "c\n", true, notice, "c\n"},
      {"--answer cancel", AnswerMode::kCancel, "c\n", true, notice, "c\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    std::FILE* in = FileWith(dir, "in", c.input);
    std::FILE* out = FileWith(dir, "out", "");
    std::FILE* err = FileWith(dir, "err", "");
    ASSERT_TRUE(in != nullptr && out != nullptr && err != nullptr);
    bool goes_on;
    {
      // The host is gone before the streams are read, so whatever it does at its end is included.
      // It must not close them, since the test still reads and closes all three.
      CliHost host("Foo", "Bar", c.mode, in, out, err);
      goes_on = host.ConfirmMirrorOverwrite("/p/BarApp");
    }
    EXPECT_EQ(goes_on, c.goes_on);
    EXPECT_EQ(Drain(err), c.err);
    EXPECT_EQ(Drain(out), "");
    // Read from where the host stopped, without the rewind of Drain, to show that it took no line
    // beyond the one that answered it: with "y\nn\n" the "n\n" is still there.
    std::string left;
    for (int ch; (ch = std::fgetc(in)) != EOF;) left += static_cast<char>(ch);
    std::fclose(in);
    EXPECT_EQ(left, c.left);
  }
}

// The variant question in ask mode: each answer, a line that is no answer, the end of input.
TEST(CliHost, AsksAboutASpellingUntilItHasAnAnswer) {
  const std::string answers =
      ProgramText("[a] 全置換  [y] 変換  [n] 無変換  [c] ｷｬﾝｾﾙ  [A] 全ファイルで全置換 ? \n");
  const std::string question = "Q?\n" + answers;
  const std::string again = "zandrel-cli: not an answer: answer a, y, n, c or A\n" + answers;
  const std::string no_answer =
      "zandrel-cli: no answer on standard input: cancelled; --answer MODE decides without "
      "asking\n";
  // Case matters: "a" gives kReplaceAll while "A" gives kConvert. The end of input gives kCancel
  // just as "c" does, but with a line on stderr saying that there was no answer.
  const struct {
    const char* name;
    std::string input;
    std::optional<PromptChoice> answer;
    std::string err;
  } kCases[] = {
      {"a", "a\n", PromptChoice::kReplaceAll, question},
      {"y", "y\n", PromptChoice::kConvert, question},
      {"n", "n\n", PromptChoice::kSkip, question},
      {"c", "c\n", PromptChoice::kCancel, question},
      {"A", "A\n", PromptChoice::kConvert, question},
      {"a wrong line, then y", "yes\ny\n", PromptChoice::kConvert, question + again},
      {"end of input", "", PromptChoice::kCancel, question + no_answer},
      {"a wrong line, then the end", "q\n", PromptChoice::kCancel, question + again + no_answer},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    std::FILE* in = FileWith(dir, "in", c.input);
    std::FILE* out = FileWith(dir, "out", "");
    std::FILE* err = FileWith(dir, "err", "");
    ASSERT_TRUE(in != nullptr && out != nullptr && err != nullptr);
    // Starts without a value, so a match with the expected choice can only come from the call.
    std::optional<PromptChoice> answer;
    {
      CliHost host("Foo", "Bar", AnswerMode::kAsk, in, out, err);
      answer = host.VariantPrompt("Q?");
    }
    std::fclose(in);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(Drain(err), c.err);
    EXPECT_EQ(Drain(out), "");
  }
}

// Before existing "$" files are replaced: a question in ask mode, a notice in the others.
TEST(CliHost, AsksBeforeReplacingExistingOutputs) {
  const std::string answers = ProgramText("[y] 上書き  [c] ｷｬﾝｾﾙ ? ") + "\n";
  const std::string question =
      "existing \"$\" files: 2, the first /p/$a.cpp: replace them?\n" + answers;
  const std::string notice =
      "zandrel-cli: existing \"$\" files: 2, the first /p/$a.cpp: they are replaced\n";
  // In the --answer all row the input holds "c": a host that read it would return false, so the
  // expected true shows that no answer was taken from there.
  const struct {
    const char* name;
    AnswerMode mode;
    std::string input;
    bool goes_on;
    std::string err;
  } kCases[] = {
      {"y", AnswerMode::kAsk, "y\n", true, question},
      {"c", AnswerMode::kAsk, "c\n", false, question},
      {"a wrong line, then y", AnswerMode::kAsk, "a\ny\n", true,
       question + "zandrel-cli: not an answer: answer y or c\n" + answers},
      {"--answer all", AnswerMode::kAll, "c\n", true, notice},
      {"--answer skip", AnswerMode::kSkip, "", true, notice},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    std::FILE* in = FileWith(dir, "in", c.input);
    std::FILE* out = FileWith(dir, "out", "");
    std::FILE* err = FileWith(dir, "err", "");
    ASSERT_TRUE(in != nullptr && out != nullptr && err != nullptr);
    bool goes_on;
    {
      CliHost host("Foo", "Bar", c.mode, in, out, err);
      // The arguments are the first existing output and how many there are; both show up in the
      // question and in the notice.
      goes_on = host.ConfirmOutputsOverwrite("/p/$a.cpp", 2);
    }
    std::fclose(in);
    EXPECT_EQ(goes_on, c.goes_on);
    EXPECT_EQ(Drain(err), c.err);
    EXPECT_EQ(Drain(out), "");
  }
}

// CR LF becomes LF wherever it stands in a piece, while a CR without LF passes through. `out` is
// an ordinary file here, so the control bytes in names are expected unchanged.
TEST(CliHost, PrintsEachPieceOfTheLogAsItComes) {
  const struct {
    const char* name;
    std::vector<std::string> pieces;
    std::string out;  // standard output after the last piece
  } cases[] = {
      {"one line", {"#h#\r\n"}, "#h#\n"},
      {"pieces in order", {"#h#\r\n", "a->$a 1\r\n", "done\r\n"}, "#h#\na->$a 1\ndone\n"},
      {"two lines in one piece", {"a\r\nb\r\n"}, "a\nb\n"},
      {"a lone CR stays", {"a\rb\r\n"}, "a\rb\n"},
      {"control bytes of names stay off a terminal",
       {"a\x1b[2K\nb\t\x7f->$a 1\r\n"},
       "a\x1b[2K\nb\t\x7f->$a 1\n"},
      {"Japanese bytes", {ProgramText("変換終了しました\r\n")}, ProgramText("変換終了しました\n")},
  };
  // One folder serves all the cases: FileWith writes the files again as empty for each, after
  // Drain has closed the previous ones.
  const testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* out = FileWith(dir, "out", "");
    std::FILE* err = FileWith(dir, "err", "");
    {
      // The log needs no standard input, so none is given.
      CliHost host("Foo", "Bar", AnswerMode::kConvert, nullptr, out, err);
      for (const std::string& piece : c.pieces) host.AppendLog(piece);
    }
    EXPECT_EQ(Drain(out), c.out);
    EXPECT_EQ(Drain(err), "");
  }
}

TEST(CliHost, ShowsControlBytesOfNamesEscapedOnStderr) {
  // The name holds an escape byte and a bare LF. The variant row mixes it with the CR LF of the
  // question, and only the LF inside the name may come out escaped.
  const std::string name = "/p/a\x1b[2K\nb";
  // Each control byte turns into four visible characters with upper-case hex digits: 0x1B into
  // \x1B and 0x0A into \x0A, after which comes the plain "b" of the name.
  const std::string shown = "/p/a\\x1B[2K\\x0Ab";
  const std::string answers =
      ProgramText("[a] 全置換  [y] 変換  [n] 無変換  [c] ｷｬﾝｾﾙ  [A] 全ファイルで全置換 ? ");
  const struct {
    const char* name;
    // Lets each row call a different method of the host; the answers of the two questions are
    // dropped, as only stderr matters here.
    std::function<void(CliHost&)> call;
    std::string err;
  } kCases[] = {
      {"mirror question", [&](CliHost& host) { host.ConfirmMirrorOverwrite(name); },
       shown + " exists already: write into it, overwriting the files it holds?\n" +
           ProgramText("[y] 上書き  [c] ｷｬﾝｾﾙ ? ") + "\n"},
      // The question's own line end stays a line end.
      {"variant question",
       [&](CliHost& host) { host.VariantPrompt("file " + name + "\r\nconvert 'myapp'?"); },
       "file " + shown + "\nconvert 'myapp'?\n" + answers + "\n"},
      {"notice", [&](CliHost& host) { host.Notice("folder " + name + "\r\nsecond line"); },
       "zandrel-cli: folder " + shown + "\nsecond line\n"},
      {"failure",
       [&](CliHost& host) {
         host.ReportFailure(Status(FsAction::kWrite, FsCode::kSystem, name, "No space left"));
       },
       "zandrel-cli: cannot write " + shown + ": No space left\n"},
      {"remark",
       [&](CliHost& host) {
         host.Remark(FileRemark{RemarkKind::kUtf32Copied, name, "UTF-32"});
       },
       "zandrel-cli: cannot convert " + shown + ": UTF-32\n"},
      {"existing mirror", [&](CliHost& host) { host.MirrorExists(name); },
       "zandrel-cli: " + shown + " exists already: the files it holds will be overwritten\n"},
  };
  const testing::TempDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // "c" is an answer to both questions, so they end after being asked once. With empty input,
    // their expected text would also need the line about the missing answer.
    std::FILE* in = FileWith(dir, "in", "c\n");
    std::FILE* out = FileWith(dir, "out", "");
    std::FILE* err = FileWith(dir, "err", "");
    {
      // kAsk is needed for the mirror row, which in another mode would print the notice instead of
      // the question.
      CliHost host("MyApp", "NewTool", AnswerMode::kAsk, in, out, err);
      c.call(host);
    }
    std::fclose(in);
    EXPECT_EQ(Drain(err), c.err);
    EXPECT_EQ(Drain(out), "");
  }
}

}  // namespace
}  // namespace zandrel
