#include "engine/background_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zandrel {
namespace {

// Keeps what reaches it, fails from byte `fail_at` on, and says how it ended.
class RecordingOutput final : public OutputFile {
 public:
  struct Record {
    std::string bytes;
    int calls = 0;
    int calls_after_failure = 0;
    bool failed = false;
    bool closed = false, abandoned = false;
    std::vector<const char*> range_starts;  // where each range written came from
  };
  RecordingOutput(Record& record, bool replaces, std::size_t fail_at)
      : record_(record), replaces_(replaces), fail_at_(fail_at) {}
  Status Write(std::string_view bytes) override {
    const std::string_view ranges[] = {bytes};
    return WriteRanges(ranges);
  }
  Status WriteRanges(std::span<const std::string_view> ranges) override {
    ++record_.calls;
    if (record_.failed) ++record_.calls_after_failure;
    for (const std::string_view bytes : ranges) {
      if (record_.bytes.size() + bytes.size() > fail_at_) {
        record_.failed = true;
        return Status(FsAction::kWrite, FsCode::kSystem, "/o", "No space left on device");
      }
      record_.bytes.append(bytes);
      record_.range_starts.push_back(bytes.data());
    }
    return Status::Ok();
  }
  Status Close() override {
    record_.closed = true;
    return Status::Ok();
  }
  void Abandon() override { record_.abandoned = true; }
  bool Replaces() const override { return replaces_; }

 private:
  Record& record_;
  bool replaces_;
  std::size_t fail_at_;
};

constexpr std::size_t kNever = static_cast<std::size_t>(-1);

// `n` bytes that tell their place: a slip or a swap of chunks shows.
std::string Numbered(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; text.size() < n; ++i) text += std::to_string(i) + ",";
  text.resize(n);
  return text;
}

// `inner` written behind by its own thread (Start; a test machine starts it).
std::unique_ptr<BackgroundOutputFile> Behind(std::unique_ptr<OutputFile> inner) {
  std::unique_ptr<BackgroundOutputFile> behind = BackgroundOutputFile::Start(inner);
  EXPECT_TRUE(behind) << "the writer's thread did not start";
  return behind;
}

TEST(BackgroundOutput, EverythingArrivesInOrder) {
  const std::size_t sizes[] = {0, 1, 1 << 20, (1 << 20) + 1, 7 << 20, (9 << 20) + 12345};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string text = Numbered(size);
    RecordingOutput::Record record;
    auto out = Behind(std::make_unique<RecordingOutput>(record, false, kNever));
    // Pieces of every length, as a converter hands them.
    for (std::size_t at = 0, piece = 1; at < text.size(); at += piece, piece = piece * 3 % 70001) {
      ASSERT_TRUE(out->Write(std::string_view(text).substr(at, piece)).ok());
    }
    ASSERT_TRUE(out->Close().ok());
    EXPECT_EQ(record.bytes, text);
    EXPECT_TRUE(record.closed);
    EXPECT_FALSE(record.abandoned);
  }
}

// A stream's way with lent blocks: read a block, write some of its bytes as they are and others
// changed, then move to the next block. Long unchanged runs reach the file from the block itself.
TEST(BackgroundOutput, UnchangedBytesOfALentBlockAreWrittenFromIt) {
  struct Case {
    const char* label;
    std::size_t block;  // bytes a block holds
    std::size_t run;    // unchanged bytes between two changed pieces
    bool from_block;    // whether the unchanged runs reach the file uncopied
  };
  const Case cases[] = {
      {"long runs", 1 << 20, 20000, true},
      {"runs of a block", 64 << 10, 64 << 10, true},
      {"short runs are copied", 1 << 20, 100, false},
  };
  const std::string source = Numbered(6 << 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingOutput::Record record;
    std::string expected;
    std::vector<std::pair<const char*, std::size_t>> runs;  // where each unchanged run was
    {
      const std::unique_ptr<BackgroundOutputFile> started =
          Behind(std::make_unique<RecordingOutput>(record, false, kNever));
      BackgroundOutputFile& out = *started;
      for (std::size_t at = 0; at < source.size(); at += c.block) {
        char* block = out.Lend(c.block);
        const std::size_t size = std::min(c.block, source.size() - at);
        std::memcpy(block, source.data() + at, size);
        for (std::size_t pos = 0; pos < size; pos += c.run) {
          const std::string_view run(block + pos, std::min(c.run, size - pos));
          ASSERT_TRUE(out.Write(run).ok());
          ASSERT_TRUE(out.Write("<changed>").ok());
          expected.append(run);
          expected += "<changed>";
          runs.emplace_back(run.data(), run.size());
        }
        out.Return(block);
      }
      ASSERT_TRUE(out.Close().ok());
    }
    EXPECT_TRUE(record.bytes == expected);
    // A run written from its block starts a range at the run's own address.
    const std::set<const char*> starts(record.range_starts.begin(), record.range_starts.end());
    std::size_t uncopied = 0;
    for (const auto& [data, size] : runs) uncopied += starts.count(data);
    EXPECT_EQ(uncopied, c.from_block ? runs.size() : 0u);
  }
}

TEST(BackgroundOutput, BlocksAreFewAndComeBackOnceWritten) {
  RecordingOutput::Record record;
  const std::unique_ptr<BackgroundOutputFile> started =
      Behind(std::make_unique<RecordingOutput>(record, false, kNever));
  BackgroundOutputFile& out = *started;
  std::set<char*> distinct;
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    char* block = out.Lend(4096);
    distinct.insert(block);
    std::memset(block, 'a' + i % 26, 4096);
    ASSERT_TRUE(out.Write(std::string_view(block, 4096)).ok());
    expected.append(4096, static_cast<char>('a' + i % 26));
    out.Return(block);
  }
  ASSERT_TRUE(out.Close().ok());
  EXPECT_TRUE(record.bytes == expected);
  EXPECT_LE(distinct.size(), 4u);
}

TEST(BackgroundOutput, AFailureOfTheWriterIsTheFilesAndGivesItUp) {
  const std::string text = Numbered(12 << 20);
  for (const bool lent : {false, true}) {
    SCOPED_TRACE(lent ? "bytes of lent blocks" : "copied bytes");
    RecordingOutput::Record record;
    auto out = Behind(std::make_unique<RecordingOutput>(record, true, 3 << 20));
    Status first;
    for (std::size_t at = 0; at < text.size() && first.ok(); at += 1 << 16) {
      const std::string_view piece = std::string_view(text).substr(at, 1 << 16);
      if (lent) {
        char* block = out->Lend(piece.size());
        std::memcpy(block, piece.data(), piece.size());
        first = out->Write(std::string_view(block, piece.size()));
        out->Return(block);
      } else {
        first = out->Write(piece);
      }
    }
    const Status closed = out->Close();
    EXPECT_EQ(closed.ToString(), "cannot write /o: No space left on device");
    EXPECT_TRUE(record.abandoned);
    EXPECT_FALSE(record.closed);
    EXPECT_LE(record.bytes.size(), std::size_t{3} << 20);
    EXPECT_TRUE(record.failed);
    // Nothing is written after the failure: the call that failed is the last.
    EXPECT_EQ(record.calls_after_failure, 0);
  }
}

TEST(BackgroundOutput, GivingUpKeepsANewFileAsFarAsItGotAndDropsAReplacement) {
  const std::string text = Numbered((5 << 20) + 17);
  for (const bool replaces : {false, true}) {
    SCOPED_TRACE(replaces ? "a replacement" : "a new file");
    RecordingOutput::Record record;
    {
      const std::unique_ptr<BackgroundOutputFile> started =
          Behind(std::make_unique<RecordingOutput>(record, replaces, kNever));
      BackgroundOutputFile& out = *started;
      ASSERT_TRUE(out.Write(text).ok());
      out.Abandon();
    }
    EXPECT_TRUE(record.abandoned);
    EXPECT_FALSE(record.closed);
    // A replacement's temporary goes whole whatever reached it; a new file holds all it was given.
    if (!replaces) {
      EXPECT_TRUE(record.bytes == text);
    }
  }
}

}  // namespace
}  // namespace zandrel
