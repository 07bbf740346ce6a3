// File conversion where hard links, symbolic links, permission bits, the room a file takes and
// changes made to a file while it is read matter.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/convert_file.h"
#include "platform/testing/scripted_dialogs.h"
#include "tests/support/convert_file_fixture.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::NamesIn;
using testing::ReadFile;
using testing::WriteFile;

using ConvertFileTest = testing::ConvertFileFixture;

TEST_F(ConvertFileTest, NeverWritesOntoItsSource) {
  const std::string source = dir / "a.cpp";
  WriteFile(source, "MyApp\n");
  ASSERT_EQ(::link(source.c_str(), (dir / "$a.cpp").c_str()), 0);
  EXPECT_EQ(Convert(source), 0);
  EXPECT_EQ(failure.code(), FsCode::kSameFile);
  EXPECT_EQ(failure.path(), dir / "$a.cpp");
  EXPECT_EQ(ReadFile(source), "MyApp\n");

  WriteFile(dir / "b.cpp", "MyApp\n");
  ASSERT_EQ(::symlink("b.cpp", (dir / "$b.cpp").c_str()), 0);
  EXPECT_EQ(Convert(dir / "b.cpp"), 0);
  EXPECT_EQ(ReadFile(dir / "b.cpp"), "MyApp\n");

  WriteFile(dir / "c.cpp", "MyApp\n");
  ASSERT_EQ(::link((dir / "c.cpp").c_str(), (dir / "d.cpp").c_str()), 0);
  EXPECT_EQ(ConvertInto(dir / "d.cpp", dir / "c.cpp"), -2);
  EXPECT_EQ(ReadFile(dir / "c.cpp"), "MyApp\n");
}

TEST_F(ConvertFileTest, OutputTakesTheSourcePermissions) {
  const std::string source = dir / "run.bat";
  WriteFile(source, "MyApp\n");
  ASSERT_EQ(::chmod(source.c_str(), 06751), 0);  // set-id bits are not passed on
  ASSERT_EQ(Convert(source), 1);
  struct stat st;
  ASSERT_EQ(::stat((dir / "$run.bat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
}

// A large file's output is given room for the source's size at once; what it does not fill is
// given back, whether the output is new or replaces an old one.
TEST_F(ConvertFileTest, ALargeOutputKeepsNoRoomPastItsEnd) {
  std::string text;
  while (text.size() < (12u << 20)) text += "MyAppMyAppMyAppMyApp\n";
  const std::string source = dir / "big.cpp";
  const std::string output = dir / "$big.cpp";
  WriteFile(source, text);
  for (const bool replaces : {false, true}) {
    SCOPED_TRACE(replaces ? "replacing" : "new");
    if (replaces) WriteFile(output, "the old converted file");
    ScriptedDialogs answers;
    ASSERT_GT(ConvertFileContents({*fs, answers}, source, "Z", "MyApp").result, 0);
    struct stat st;
    ASSERT_EQ(::stat(output.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, static_cast<off_t>(text.size() / 21 * 5));
    EXPECT_LE(st.st_blocks * 512, st.st_size + (64 << 10)) << "room past the end was kept";
  }
}

// Changes the source when it is asked about a variant, then answers 6.
class ChangingDialogs final : public ScriptedDialogs {
 public:
  explicit ChangingDialogs(std::function<void()> change)
      : ScriptedDialogs({6}), change_(std::move(change)) {}
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override {
    if (change_) std::exchange(change_, nullptr)();
    return ScriptedDialogs::VariantPrompt(question);
  }

 private:
  std::function<void()> change_;
};

// A large file read in place that is cut short, or written to, while it is converted: a failure
// that names it, no "$" file, or the old one as it was.
TEST_F(ConvertFileTest, ASourceChangedWhileConvertedIsAFailureAndLeavesNoOutput) {
  std::string text;
  for (int i = 0; text.size() < (12u << 20); ++i) {
    if (i == 300000) text += "Myapp ";  // the variant: the change comes while it is asked about
    text += "line " + std::to_string(i) + " MyApp\n";
  }
  const std::string source = dir / "big.cpp";
  const std::string output = dir / "$big.cpp";
  const struct {
    const char* label;
    std::function<void()> change;
  } kChanges[] = {
      {"cut short", [&] { ASSERT_EQ(::truncate(source.c_str(), 1 << 20), 0); }},
      {"written to in place",
       [&] {
         // The same size, other bytes: only its time of change tells.
         const int fd = ::open(source.c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::pwrite(fd, "XXXX", 4, 10 << 20), 4);
         ::close(fd);
       }},
  };
  for (const auto& c : kChanges) {
    for (const bool replaces : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (replaces ? ", replacing" : ", new"));
      WriteFile(source, text);
      if (replaces) WriteFile(output, "the old converted file");
      // Its time of change must differ from the one the conversion finds.
      const timespec past[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), past, 0), 0);
      ChangingDialogs dialogs(c.change);
      const ConvertResult r = ConvertFileContents({*fs, dialogs}, source, "NewTool", "MyApp");
      EXPECT_EQ(r.result, 0);
      EXPECT_EQ(r.failure.ToString(),
                "cannot read " + source + ": the file changed while it was read");
      EXPECT_EQ(dialogs.questions.size(), 1u);
      if (replaces) {
        EXPECT_EQ(ReadFile(output), "the old converted file");
        EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"$big.cpp", "big.cpp"}));
        ASSERT_TRUE(fs->Remove(output).ok());
      } else {
        EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"big.cpp"});
      }
    }
  }
}

}  // namespace
}  // namespace zandrel
