// A large file is converted on two threads, its unchanged bytes written from the blocks they were
// read into: the same bytes, steps and questions as the plain conversion, and a failure or stop
// leaves no half file in place of an old one.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/background_output.h"
#include "engine/convert_file.h"
#include "engine/convert_stream.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/memory_file_system.h"
#include "platform/testing/scripted_dialogs.h"
#include "tests/support/convert_file_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/utf16_support/utf16_text.h"

namespace zandrel {
namespace {

using testing::Exists;
using testing::NamesIn;
using testing::ReadFile;
using testing::WriteFile;

// Random lines of every length, now and then one of `long_line` to twice that, with FROM in its
// quiet forms and one variant: sparse in some stretches, one a line or more in others, and in
// stretches of lines made of FROM alone, so that occurrences fall on every place of a block,
// across its edges too, and unchanged runs are long and short.
std::string RandomText(unsigned seed, std::size_t size, std::size_t long_line) {
  std::mt19937 random(seed);
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  static const char* const kForms[] = {"MyApp", "myapp", "MYAPP", "Myapp"};
  std::string text;
  std::size_t per_line = 40;                               // one line in this many holds FROM
  std::size_t long_at = long_line + below(2 * long_line);  // where the next long line begins
  while (text.size() < size) {
    if (below(500) == 0) per_line = below(80);  // 0: lines of FROM alone
    std::size_t length = below(6) == 0 ? 0 : below(120);
    if (text.size() >= long_at) {
      length = long_line + below(long_line);
      long_at = text.size() + length + long_line + below(2 * long_line);
    }
    std::string line(length, ' ');
    for (char& c : line) c = static_cast<char>('a' + below(26));
    if (per_line == 0) {
      line.clear();
      while (line.size() < length) line += std::string(kForms[below(4)]) + " .,"[below(3)];
    } else if (below(per_line) == 0) {
      line.insert(below(line.size() + 1), kForms[below(4)]);
    }
    text += line;
    if (below(50) != 0) text += '\n';
  }
  return text;
}

struct Conversion {
  StreamResult result = StreamResult::kDone;
  int steps = 0;
  std::string bytes;
  std::vector<std::string> questions;
};

// How a conversion of ConvertText goes.
enum class Way {
  kPlain,         // read, on one thread
  kBehind,        // read into blocks lent by the output, which is written behind
  kMappedBehind,  // in place from the mapped file, each run lent to the output as a view
};

// Converts `text`, read in pieces of `reads` unless it is mapped, as `run` says.
Conversion ConvertText(const std::string& text, const StreamLimits& limits,
                       const std::vector<std::size_t>& reads, Way run) {
  const bool behind = run != Way::kPlain;
  ScriptedDialogs dialogs({6, 1});
  MemoryFileSystem files({}, {.read_pieces = reads});
  files.Put("/in", text);
  std::unique_ptr<InputFile> in = std::move(*files.OpenRead("/in"));
  Conversion c;
  std::unique_ptr<OutputFile> out = std::move(*files.OpenWrite("/out", 0644));
  BlockLender* blocks = nullptr;
  if (behind) {
    std::unique_ptr<BackgroundOutputFile> background = BackgroundOutputFile::Start(out);
    EXPECT_TRUE(background) << "the writer's thread did not start";
    blocks = background.get();
    out = std::move(background);
  }
  const Pattern pattern("NewTool", "MyApp");
  if (run == Way::kMappedBehind) {
    const std::unique_ptr<MappedFile> mapped = in->Map();
    EXPECT_TRUE(mapped != nullptr);
    if (mapped == nullptr) return c;
    c.result =
        ConvertMappedStream(*mapped, *out, pattern, PassContext(dialogs), c.steps, limits, blocks)
            .result;
    EXPECT_TRUE(out->Close().ok());  // before the mapping goes: the output writes from it
  } else {
    c.result =
        ConvertStream(*in, *out, pattern, PassContext(dialogs), c.steps, limits, blocks).result;
    EXPECT_TRUE(out->Close().ok());
  }
  c.bytes = files.Contents("/out").value_or("");
  c.questions = dialogs.questions;
  return c;
}

TEST(WriteBehind, ConvertsLikeTheOneThreadedPathByteForByte) {
  struct Case {
    const char* label;
    std::size_t size;
    StreamLimits limits;
    std::vector<std::size_t> reads;  // sizes of the reads in turn; empty: as much as asked
  };
  const Case cases[] = {
      {"blocks of a megabyte", 5 << 20, {}, {}},
      {"blocks of a megabyte, short reads", 3 << 20, {}, {(1 << 16) + 3, 1000003, 17}},
      {"small blocks", 400 << 10, {.block = 3000, .site_context = 8, .flush_at = 700}, {}},
      {"small blocks, odd reads",
       400 << 10,
       {.block = 5000, .site_context = 3, .flush_at = 64},
       {1, 4999, 333, 2048}},
  };
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(c.label) + ", seed " + std::to_string(seed));
      const std::string text = RandomText(seed, c.size, 2 * c.limits.block);
      const Conversion plain = ConvertText(text, c.limits, c.reads, Way::kPlain);
      ASSERT_EQ(plain.result, StreamResult::kDone);
      EXPECT_GT(plain.steps, 100);
      for (const Way run : {Way::kBehind, Way::kMappedBehind}) {
        SCOPED_TRACE(run == Way::kBehind ? "read behind" : "mapped behind");
        const Conversion behind = ConvertText(text, c.limits, c.reads, run);
        EXPECT_EQ(behind.result, plain.result);
        EXPECT_EQ(behind.steps, plain.steps);
        EXPECT_EQ(behind.questions, plain.questions);
        EXPECT_EQ(behind.bytes.size(), plain.bytes.size());
        EXPECT_TRUE(behind.bytes == plain.bytes);
      }
    }
  }
}

using WriteBehindFileTest = testing::ConvertFileFixture;

// Files large enough to be written behind: the "$" file and a folder batch's destination hold
// what the plain conversion of the same text makes.
TEST_F(WriteBehindFileTest, LargeFilesHoldWhatThePlainConversionMakes) {
  const std::string text = RandomText(7, 12 << 20, 3 << 20);
  const Conversion plain = ConvertText(text, {}, {}, Way::kPlain);
  ASSERT_EQ(plain.result, StreamResult::kDone);
  const std::string source = dir / "big.cpp";
  WriteFile(source, text);
  WriteFile(dir / "into.cpp", "an old destination");
  EXPECT_EQ(Convert(source, {6, 1}), plain.steps);
  EXPECT_TRUE(ReadFile(dir / "$big.cpp") == plain.bytes);
  EXPECT_EQ(ConvertInto(dir / "into.cpp", source, {6, 1}), plain.steps);
  EXPECT_TRUE(ReadFile(dir / "into.cpp") == plain.bytes);
}

// A read, write or close that fails halfway through a large file: no "$" file is left, or the
// one that was there stays as it was; nothing else is left in the folder.
TEST_F(WriteBehindFileTest, AFailureHalfwayLeavesNoHalfFile) {
  const std::string text = RandomText(11, 12 << 20, 1 << 20);
  const std::string source = dir / "big.cpp";
  const std::string output = dir / "$big.cpp";
  WriteFile(source, text);
  // How many writes and reads a clean conversion makes, so that the failures fall halfway.
  int writes = 0, reads = 0;
  {
    FaultyFileSystem counting(*fs);
    counting.SetHook([&](long, FsOp op, const std::string&) {
      writes += op == FsOp::kWrite;
      reads += op == FsOp::kRead;
    });
    ScriptedDialogs answers({6, 1});
    ASSERT_GT(ConvertFileContents({counting, answers}, source, "NewTool", "MyApp").result, 0);
    ASSERT_TRUE(fs->Remove(output).ok());
  }
  ASSERT_GE(writes, 4);
  ASSERT_GE(reads, 4);
  struct Case {
    FsOp op;
    int nth;
    bool sticky;
  };
  const Case cases[] = {
      {FsOp::kWrite, writes / 2, false},
      {FsOp::kWrite, 1, true},
      {FsOp::kRead, reads / 2, false},
      {FsOp::kClose, 0, false},
  };
  const std::string reason = ": " + InjectedReason();
  for (const Case& c : cases) {
    for (const bool replaces : {false, true}) {
      SCOPED_TRACE(std::string(FsOpName(c.op)) + " " + std::to_string(c.nth) +
                   (replaces ? ", replacing" : ", new"));
      if (replaces) WriteFile(output, "the old converted file");
      FaultyFileSystem faulty(*fs);
      faulty.FailOp(c.op, c.nth, c.sticky);
      ScriptedDialogs answers({6, 1});
      const ConvertResult r = ConvertFileContents({faulty, answers}, source, "NewTool", "MyApp");
      EXPECT_EQ(r.result, 0);
      EXPECT_EQ(r.failure.ToString(), c.op == FsOp::kRead ? "cannot read " + source + reason
                                                          : "cannot write " + output + reason);
      if (replaces) {
        EXPECT_EQ(ReadFile(output), "the old converted file");
        EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"$big.cpp", "big.cpp"}));
        ASSERT_TRUE(fs->Remove(output).ok());
      } else {
        EXPECT_FALSE(Exists(output));
        EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"big.cpp"});
      }
      EXPECT_TRUE(ReadFile(source) == text);
    }
  }
}

// A cancel halfway through a large file in a folder batch: a new destination keeps every line
// before the stopping one, a replaced one stays as it was.
TEST_F(WriteBehindFileTest, ACancelHalfwayKeepsTheLinesBeforeOrTheOldFile) {
  std::string text, before;  // `before`: the lines before the variant, converted
  for (int i = 0; text.size() < (12u << 20); ++i) {
    if (i == 300000) text += "Myapp ";  // the variant, asked about and cancelled
    text += "line " + std::to_string(i) + " MyApp\n";
    if (i < 300000) before += "line " + std::to_string(i) + " NewTool\n";
  }
  const std::string source = dir / "big.cpp";
  const std::string destination = dir / "out.cpp";
  WriteFile(source, text);
  EXPECT_EQ(ConvertInto(destination, source, {2}), -1);
  EXPECT_TRUE(ReadFile(destination) == before);
  WriteFile(destination, "the old destination");
  EXPECT_EQ(ConvertInto(destination, source, {2}), -1);
  EXPECT_EQ(ReadFile(destination), "the old destination");
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"big.cpp", "out.cpp"}));
}

}  // namespace
}  // namespace zandrel
