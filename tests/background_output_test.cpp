#include "engine/background_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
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
    std::atomic<std::size_t> reached{0};    // bytes kept so far, for other threads to see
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
      record_.reached.store(record_.bytes.size(), std::memory_order_release);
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

// A mapped file over bytes in memory that checks each release against the output: a view may be
// released only once the output holds what was written up to its end (`ends`: the output's size
// then, for each view's first byte).
class ReleaseCheckingFile final : public MappedFile {
 public:
  ReleaseCheckingFile(std::string_view bytes, const RecordingOutput::Record& record)
      : bytes_(bytes), record_(record) {}
  std::string_view Bytes() const override { return bytes_; }
  void Release(std::size_t begin, std::size_t end) override {
    const auto due = ends.find(begin);
    ASSERT_NE(due, ends.end()) << "released what was not lent: " << begin;
    EXPECT_EQ(end, due->second.first);
    EXPECT_GE(record_.reached.load(std::memory_order_acquire), due->second.second)
        << "released before it was written from";
    released.push_back(begin);
  }
  Status Check() const override { return Status::Ok(); }

  std::map<std::size_t, std::pair<std::size_t, std::size_t>> ends;  // begin: end, output size
  std::vector<std::size_t> released;

 private:
  std::string_view bytes_;
  const RecordingOutput::Record& record_;
};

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

// A stream that reads a mapped file in place lends each run of it as a view: its unchanged bytes
// reach the file from the mapping, a few views are out at a time, and each is released once the
// file has what was written from it.
TEST(BackgroundOutput, ViewsAreWrittenFromInPlaceAndReleasedOnceWritten) {
  const std::string source = Numbered(9 << 20);
  const std::size_t view_size = 1 << 20, run = 50000;
  RecordingOutput::Record record;
  ReleaseCheckingFile mapped(source, record);
  std::string expected;
  std::vector<const char*> runs;
  {
    const std::unique_ptr<BackgroundOutputFile> started =
        Behind(std::make_unique<RecordingOutput>(record, false, kNever));
    BackgroundOutputFile& out = *started;
    const char* held = nullptr;
    for (std::size_t at = 0; at < source.size(); at += view_size) {
      const std::string_view view = std::string_view(source).substr(at, view_size);
      for (std::size_t pos = 0; pos < view.size(); pos += run) {
        const std::string_view bytes = view.substr(pos, run);
        expected.append(bytes);
        expected += "<changed>";
      }
      mapped.ends[at] = {at + view.size(), expected.size()};
      // The next view is lent before the one before is returned, as a reader does.
      out.LendView(view, mapped);
      if (held != nullptr) out.Return(held);
      held = view.data();
      for (std::size_t pos = 0; pos < view.size(); pos += run) {
        const std::string_view bytes = view.substr(pos, run);
        ASSERT_TRUE(out.Write(bytes).ok());
        ASSERT_TRUE(out.Write("<changed>").ok());
        runs.push_back(bytes.data());
      }
    }
    out.Return(held);
    ASSERT_TRUE(out.Close().ok());
  }
  EXPECT_TRUE(record.bytes == expected);
  const std::set<const char*> starts(record.range_starts.begin(), record.range_starts.end());
  for (const char* data : runs) EXPECT_EQ(starts.count(data), 1u) << "copied, not written in place";
  // Views are released in order, all but the last few, which go with the mapping.
  ASSERT_GE(mapped.released.size(), mapped.ends.size() - 4);
  for (std::size_t i = 0; i < mapped.released.size(); ++i) {
    EXPECT_EQ(mapped.released[i], i * view_size);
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
