// Unchanged bytes copied file to file in the kernel (OutputFile::WriteFromFile): the output holds
// the bytes the write path would, whatever the kernel copies or refuses, and a source changed
// while it is copied still fails its conversion.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/convert_file.h"
#include "platform/testing/scripted_dialogs.h"
#include "tests/support/changing_dialogs.h"
#include "tests/support/convert_file_fixture.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::NamesIn;
using testing::ReadFile;
using testing::WriteFile;

using KernelCopyTest = testing::ConvertFileFixture;

// Lines without FROM, `size` bytes of them at least.
std::string QuietLines(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) text += "quiet line " + std::to_string(i) + "\n";
  return text;
}

// `text` with every MyApp made NewTool.
std::string Replaced(std::string text) {
  for (std::size_t at = text.find("MyApp"); at != std::string::npos; at = text.find("MyApp", at))
    text.replace(at, 5, "NewTool");
  return text;
}

TEST_F(KernelCopyTest, BytesWrittenFromAFileAreThoseBytesWhateverTheKernelCopies) {
  const std::string run = QuietLines(100 << 10);
  const struct {
    const char* label;
    std::string file;      // the source file's bytes
    std::string before;    // written first, buffered
    std::uint64_t offset;  // where the bytes lie in the file
    std::string bytes;     // written from the file
    bool refused;          // the copy source is no descriptor the kernel copies from
  } kCases[] = {
      {"nothing buffered: copied whole", "cdef", "", 0, "cdef", false},
      {"from an offset", "xxcdefyy", "", 2, "cdef", false},
      {"after buffered bytes, few: written from memory", "cdef", "ab", 0, "cdef", false},
      {"after buffered bytes, many: copied", "xx" + run, "ab", 2, run, false},
      {"the source ends before them: the rest from memory", "cd", "ab", 0, "cdef" + run, false},
      {"a source the kernel refuses", "cdef", "ab", 0, "cdef" + run, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    const std::string source = dir / "source.txt";
    const std::string output = dir / "output.txt";
    WriteFile(source, c.file);
    auto in = fs->OpenRead(source);
    ASSERT_TRUE(in.ok());
    const std::optional<CopySource> from = (*in)->KernelSource();
    ASSERT_TRUE(from.has_value());
    auto out = fs->OpenWrite(output, 0644);
    ASSERT_TRUE(out.ok());
    ASSERT_TRUE((*out)->Write(c.before).ok());
    ASSERT_TRUE((*out)->WriteFromFile(c.bytes, c.refused ? CopySource{} : *from, c.offset).ok());
    ASSERT_TRUE((*out)->Write("!").ok());
    ASSERT_TRUE((*out)->Close().ok());
    EXPECT_EQ(ReadFile(output), c.before + c.bytes + "!");
    ASSERT_TRUE(fs->Remove(output).ok());
  }
}

TEST_F(KernelCopyTest, ConvertedFilesHoldTheBytesOfTheWritePath) {
  std::string large = "MyApp first\n";  // read in place and written behind, its runs copied
  for (int i = 0; large.size() < (12u << 20); ++i) {
    large += QuietLines(300 << 10);
    large += "MyApp at " + std::to_string(i) + "\n";
  }
  const struct {
    const char* label;
    std::string text;
  } kCases[] = {
      {"no FROM: the whole file copied", QuietLines(20 << 10)},
      {"no FROM and no line end", "one line, no end"},
      {"FROM first, then a long run", "MyApp one\n" + QuietLines(300 << 10)},
      {"a long run, then FROM without a line end", QuietLines(300 << 10) + "MyApp"},
      {"12 MiB of long runs between FROMs", large},
  };
  for (const auto& c : kCases) {
    for (const bool folder : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (folder ? ", into a folder's mirror" : ", beside it"));
      const std::string source = dir / "in.cpp";
      const std::string output = dir / (folder ? "mirror.cpp" : "$in.cpp");
      WriteFile(source, c.text);
      const int result = folder ? ConvertInto(output, source) : Convert(source);
      EXPECT_TRUE(failure.ok()) << failure.ToString();
      EXPECT_GE(result, 0);
      EXPECT_TRUE(ReadFile(output) == Replaced(c.text));
      ASSERT_TRUE(fs->Remove(output).ok());
    }
  }
}

using testing::ChangingDialogs;

// The variant first, then long runs without FROM copied file to file after the change: a
// failure that names the file, and no "$" file.
TEST_F(KernelCopyTest, ASourceChangedBeforeItsRunsAreCopiedIsAFailure) {
  const std::string source = dir / "in.cpp";
  const auto in_place = [&] {
    const int fd = ::open(source.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "XXXX", 4, 200 << 10), 4);
    ::close(fd);
  };
  const struct {
    const char* label;
    std::size_t size;
    std::function<void()> change;
  } kCases[] = {
      {"held whole, cut short", 600 << 10,
       [&] { ASSERT_EQ(::truncate(source.c_str(), 100 << 10), 0); }},
      {"held whole, written to in place", 600 << 10, in_place},
      {"read in place, cut short", 12 << 20,
       [&] { ASSERT_EQ(::truncate(source.c_str(), 1 << 20), 0); }},
      {"read in place, written to in place", 12 << 20, in_place},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    WriteFile(source, "Myapp first\n" + QuietLines(c.size));
    // Its time of change must differ from the one the conversion finds.
    const timespec past[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), past, 0), 0);
    ChangingDialogs changing(c.change);
    const ConvertResult r = ConvertFileContents({*fs, changing}, source, "NewTool", "MyApp");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.failure.ToString(),
              "cannot read " + source + ": the file changed while it was read");
    EXPECT_EQ(changing.questions.size(), 1u);
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"in.cpp"});
  }
}

}  // namespace
}  // namespace zandrel
