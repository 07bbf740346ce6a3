#include "engine/background_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace zandrel {
namespace {

// Keeps what reaches it, fails from byte `fail_at` on, and says how it ended.
class RecordingOutput final : public OutputFile {
 public:
  struct Record {
    std::string bytes;
    int writes = 0;
    bool closed = false, abandoned = false;
  };
  RecordingOutput(Record& record, bool replaces, std::size_t fail_at)
      : record_(record), replaces_(replaces), fail_at_(fail_at) {}
  Status Write(std::string_view bytes) override {
    ++record_.writes;
    if (record_.bytes.size() + bytes.size() > fail_at_) {
      return Status(FsAction::kWrite, FsCode::kSystem, "/o", "No space left on device");
    }
    record_.bytes.append(bytes);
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

// `n` bytes that tell their place: a slip or a swap of chunks shows.
std::string Numbered(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; text.size() < n; ++i) text += std::to_string(i) + ",";
  text.resize(n);
  return text;
}

TEST(BackgroundOutput, EverythingArrivesInOrder) {
  const std::size_t sizes[] = {0, 1, 1 << 20, (1 << 20) + 1, 7 << 20, (9 << 20) + 12345};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string text = Numbered(size);
    RecordingOutput::Record record;
    auto out = std::make_unique<BackgroundOutputFile>(
        std::make_unique<RecordingOutput>(record, false, static_cast<std::size_t>(-1)));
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

TEST(BackgroundOutput, AFailureOfTheWriterIsTheFilesAndGivesItUp) {
  RecordingOutput::Record record;
  auto out = std::make_unique<BackgroundOutputFile>(
      std::make_unique<RecordingOutput>(record, true, 3 << 20));
  const std::string text = Numbered(12 << 20);
  Status first;
  for (std::size_t at = 0; at < text.size() && first.ok(); at += 4096) {
    first = out->Write(std::string_view(text).substr(at, 4096));
  }
  const Status closed = out->Close();
  EXPECT_EQ(closed.ToString(), "cannot write /o: No space left on device");
  EXPECT_TRUE(record.abandoned);
  EXPECT_FALSE(record.closed);
  EXPECT_LE(record.bytes.size(), std::size_t{3} << 20);
  // Nothing is written after the failure: the one that failed is the last.
  EXPECT_EQ(record.writes, 4);
}

TEST(BackgroundOutput, GivingUpKeepsANewFileAsFarAsItGotAndDropsAReplacement) {
  const std::string text = Numbered((5 << 20) + 17);
  for (const bool replaces : {false, true}) {
    SCOPED_TRACE(replaces ? "a replacement" : "a new file");
    RecordingOutput::Record record;
    {
      BackgroundOutputFile out(
          std::make_unique<RecordingOutput>(record, replaces, static_cast<std::size_t>(-1)));
      ASSERT_TRUE(out.Write(text).ok());
      out.Abandon();
    }
    EXPECT_TRUE(record.abandoned);
    EXPECT_FALSE(record.closed);
    // A replacement's temporary goes whole whatever reached it; a new file holds all it was given.
    if (!replaces) {
      EXPECT_EQ(record.bytes, text);
    }
  }
}

}  // namespace
}  // namespace zandrel
