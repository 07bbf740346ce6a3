// File conversion where hard links, symbolic links, permission bits, the room a file takes and
// changes made to a file while it is read matter.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/convert_file.h"
#include "platform/forwarding_file_system.h"
#include "platform/testing/scripted_dialogs.h"
#include "tests/support/changing_dialogs.h"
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

using testing::ChangingDialogs;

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

// A file read by blocks (under 8 MiB) that is cut short, grows, or is rewritten at its size with
// its modification time put back while a question waits: a failure that names it, no "$" file, or
// the old one as it was.
TEST_F(ConvertFileTest, ASourceReadByBlocksChangedWhileConvertedIsAFailure) {
  std::string several_blocks;  // read in several blocks: the change comes before the last
  for (int i = 0; several_blocks.size() < (3u << 20); ++i) {
    if (i == 100) several_blocks += "Myapp ";
    several_blocks += "line " + std::to_string(i) + " MyApp\n";
  }
  const std::string source = dir / "small.cpp";
  const std::string output = dir / "$small.cpp";
  // Other bytes at the same size, the modification time put back, again until the change time
  // moves (changes within one tick of the system's clock leave it as it was).
  const auto rewrite_keeping_time = [&] {
    struct stat opened, now;
    ASSERT_EQ(::stat(source.c_str(), &opened), 0);
    const int fd = ::open(source.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    do {
      ASSERT_EQ(::pwrite(fd, "XXXX", 4, 0), 4);
      const timespec times[2] = {opened.st_atim, opened.st_mtim};
      ASSERT_EQ(::futimens(fd, times), 0);
      ASSERT_EQ(::fstat(fd, &now), 0);
    } while (now.st_ctim.tv_sec == opened.st_ctim.tv_sec &&
             now.st_ctim.tv_nsec == opened.st_ctim.tv_nsec);
    ::close(fd);
  };
  const struct {
    const char* label;
    std::string text;
    std::function<void()> change;
  } kChanges[] = {
      {"one block, cut short", "MyApp one\nMyapp two\nMyApp three\n",
       [&] { ASSERT_EQ(::truncate(source.c_str(), 4), 0); }},
      {"one block, grown", "MyApp one\nMyapp two\nMyApp three\n",
       [&] {
         const int fd = ::open(source.c_str(), O_WRONLY | O_APPEND);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::write(fd, "more\n", 5), 5);
         ::close(fd);
       }},
      {"one block, rewritten with its time put back", "MyApp one\nMyapp two\nMyApp three\n",
       rewrite_keeping_time},
      {"several blocks, cut short", several_blocks,
       [&] { ASSERT_EQ(::truncate(source.c_str(), 2 << 20), 0); }},
      {"several blocks, rewritten with its time put back", several_blocks, rewrite_keeping_time},
  };
  for (const auto& c : kChanges) {
    for (const bool replaces : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (replaces ? ", replacing" : ", new"));
      WriteFile(source, c.text);
      if (replaces) WriteFile(output, "the old converted file");
      // Its times must differ from the ones a change within the same tick would give.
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
        EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"$small.cpp", "small.cpp"}));
        ASSERT_TRUE(fs->Remove(output).ok());
      } else {
        EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"small.cpp"});
      }
    }
  }
}

// The source is written to right after its view is first checked, which the conversion does as
// soon as its stream ends; the output's write of the source's last bytes waits for that check, so
// those bytes go out after the change.
struct LateChange {
  std::mutex mutex;
  std::condition_variable checked_once;
  bool checked = false;
  std::string_view view;         // the source's bytes in place
  std::function<void()> change;  // made to the source after its first check
};

class LateChangeView final : public MappedFile {
 public:
  LateChangeView(std::unique_ptr<MappedFile> inner, LateChange& late)
      : inner_(std::move(inner)), late_(late) {}
  std::string_view Bytes() const override { return inner_->Bytes(); }
  void Release(std::size_t begin, std::size_t end) override { inner_->Release(begin, end); }
  Status Check() const override {
    Status same = inner_->Check();
    const std::lock_guard<std::mutex> lock(late_.mutex);
    if (!late_.checked) {
      late_.change();
      late_.checked = true;
      late_.checked_once.notify_all();
    }
    return same;
  }

 private:
  std::unique_ptr<MappedFile> inner_;
  LateChange& late_;
};

class LateChangeInput final : public InputFile {
 public:
  LateChangeInput(std::unique_ptr<InputFile> inner, LateChange& late)
      : inner_(std::move(inner)), late_(late) {}
  StatusOr<std::size_t> Read(char* buffer, std::size_t size) override {
    return inner_->Read(buffer, size);
  }
  unsigned Permissions() const override { return inner_->Permissions(); }
  std::uint64_t Size() const override { return inner_->Size(); }
  std::unique_ptr<MappedFile> Map() override {
    std::unique_ptr<MappedFile> view = inner_->Map();
    if (view == nullptr) return nullptr;
    late_.view = view->Bytes();
    return std::make_unique<LateChangeView>(std::move(view), late_);
  }

 private:
  std::unique_ptr<InputFile> inner_;
  LateChange& late_;
};

class LateChangeOutput final : public OutputFile {
 public:
  LateChangeOutput(std::unique_ptr<OutputFile> inner, LateChange& late)
      : inner_(std::move(inner)), late_(late) {}
  Status Write(std::string_view bytes) override { return inner_->Write(bytes); }
  Status WriteRanges(std::span<const std::string_view> ranges) override {
    for (const std::string_view range : ranges) {
      if (!late_.view.empty() &&
          range.data() + range.size() == late_.view.data() + late_.view.size()) {
        std::unique_lock<std::mutex> lock(late_.mutex);
        late_.checked_once.wait(lock, [this] { return late_.checked; });
      }
    }
    return inner_->WriteRanges(ranges);
  }
  void Reserve(std::uint64_t size) override { inner_->Reserve(size); }
  Status Close() override { return inner_->Close(); }
  void Abandon() override { inner_->Abandon(); }
  bool Replaces() const override { return inner_->Replaces(); }

 private:
  std::unique_ptr<OutputFile> inner_;
  LateChange& late_;
};

class LateChangeFileSystem final : public ForwardingFileSystem {
 public:
  LateChangeFileSystem(FileSystem& inner, LateChange& late)
      : ForwardingFileSystem(inner), late_(late) {}
  StatusOr<std::unique_ptr<InputFile>> OpenRead(const std::string& path) override {
    auto in = ForwardingFileSystem::OpenRead(path);
    if (!in) return in;
    return std::unique_ptr<InputFile>(std::make_unique<LateChangeInput>(std::move(*in), late_));
  }
  StatusOr<std::unique_ptr<OutputFile>> OpenWrite(const std::string& path,
                                                  unsigned permissions) override {
    auto out = ForwardingFileSystem::OpenWrite(path, permissions);
    if (!out) return out;
    return std::unique_ptr<OutputFile>(std::make_unique<LateChangeOutput>(std::move(*out), late_));
  }

 private:
  LateChange& late_;
};

// A source written to once converted, while its last bytes are still on their way to the output
// from its pages: those bytes are no longer those converted, so it is a failure and no output.
TEST_F(ConvertFileTest, ASourceChangedBeforeItsLastBytesAreWrittenLeavesNoOutput) {
  std::string text;
  for (int i = 0; text.size() < (9u << 20); ++i) text += "line " + std::to_string(i) + " MyApp\n";
  text += std::string(4096, 'x') + "\n";  // written from the source's pages, never copied
  const std::string source = dir / "big.cpp";
  for (const bool into : {false, true}) {
    for (const bool replaces : {false, true}) {
      SCOPED_TRACE(std::string(into ? "into a mirror" : "beside it") +
                   (replaces ? ", replacing" : ", new"));
      const std::string output = dir / (into ? "mirror.cpp" : "$big.cpp");
      WriteFile(source, text);
      if (replaces) WriteFile(output, "the old converted file");
      const timespec past[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), past, 0), 0);
      LateChange late;
      late.change = [&] {
        const int fd = ::open(source.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "MyApp", 5, static_cast<off_t>(text.size() - 100)), 5);
        ::close(fd);
      };
      LateChangeFileSystem late_fs(*fs, late);
      ScriptedDialogs answers;
      const ConvertResult r =
          into ? ConvertFileContentsInto({late_fs, answers}, output, source, "NewTool", "MyApp")
               : ConvertFileContents({late_fs, answers}, source, "NewTool", "MyApp");
      EXPECT_LE(r.result, 0);
      EXPECT_EQ(r.failure.ToString(),
                "cannot read " + source + ": the file changed while it was read");
      if (replaces) {
        EXPECT_TRUE(ReadFile(output) == "the old converted file") << "the old file was replaced";
      }
      // A new file of a mirror stays as far as it got, for the batch to list or remove.
      if (replaces || into) {
        ASSERT_TRUE(fs->Remove(output).ok());
      }
      EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"big.cpp"});
    }
  }
}

}  // namespace
}  // namespace zandrel
