// Conversion in place of a file's bytes that end exactly at a page with no readable page after
// it (nor before them): no search or pass reads past either end.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/background_output.h"
#include "engine/convert_stream.h"
#include "platform/testing/memory_file_system.h"
#include "platform/testing/scripted_dialogs.h"

namespace zandrel {
namespace {

// `text`, whose size is a whole number of pages, in read-only pages between two pages that
// cannot be read: a byte read outside it stops the program.
class GuardedView final : public MappedFile {
 public:
  // The whole range is mapped writable first, filled, and only then narrowed to its final
  // protections. If mapping fails, the constructor returns with memory_ null and bytes_ empty, so
  // Bytes() gives an empty view and the destructor unmaps nothing.
  explicit GuardedView(const std::string& text)
      : page_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {
    // One page more on each side of the text: three pages of text map five. The full length is
    // kept because munmap needs it, not the text's size.
    size_ = text.size() + 2 * page_;
    void* memory =
        ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    memory_ = static_cast<char*>(memory);
    // The copy has to come before the protections below: afterwards these pages are read-only and
    // writing to them would fault. The text must fill whole pages, since mprotect takes only
    // page-aligned addresses and the last guard starts right where the text ends.
    std::memcpy(memory_ + page_, text.data(), text.size());
    ::mprotect(memory_, page_, PROT_NONE);
    ::mprotect(memory_ + page_, text.size(), PROT_READ);
    ::mprotect(memory_ + page_ + text.size(), page_, PROT_NONE);
    bytes_ = std::string_view(memory_ + page_, text.size());
  }
  ~GuardedView() override {
    if (memory_ != nullptr) ::munmap(memory_, size_);
  }
  // A copy would hold the same memory_ and unmap it a second time.
  GuardedView(const GuardedView&) = delete;
  GuardedView& operator=(const GuardedView&) = delete;
  std::string_view Bytes() const override { return bytes_; }
  Status Check() const override { return Status::Ok(); }

 private:
  std::size_t page_;
  std::size_t size_ = 0;
  char* memory_ = nullptr;
  std::string_view bytes_;
};

TEST(MappedStreamPosix, TextEndingAtAPageWithNothingReadableAfterItConvertsAsRead) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Filled with lines up to `size` bytes, then `tail` at the very end.
  const auto lines_then = [](std::size_t size, const std::string& tail) {
    // Each line is 16 bytes, so the loop overshoots or just meets the room left and the resize
    // only cuts. With 4096-byte pages, 3 pages and the tail "MyApp", 768 lines make 12288 bytes,
    // cut to 12283, and the tail ends at byte 12288.
    std::string text;
    while (text.size() + tail.size() < size) text += "some MyApp line\n";
    text.resize(size - tail.size(), '.');
    return text + tail;
  };
  // Without a line feed before the tail, a line runs over several blocks, as the limit below is
  // one page.
  const auto one_line = [](std::size_t size, const std::string& tail) {
    return std::string(size - tail.size(), 'x') + tail;
  };
  const struct {
    const char* label;
    std::string text;
  } kCases[] = {
      {"lines ending in FROM", lines_then(3 * page, "MyApp")},
      {"lines ending in a part of FROM", lines_then(3 * page, "MyAp")},
      {"lines ending in FROM's first byte", lines_then(3 * page, "M")},
      {"lines ending in FROM in capitals", lines_then(3 * page, "\nMYAPP")},
      {"lines ending in a spelling asked about", lines_then(3 * page, " Myapp")},
      {"lines ending in FROM and a line feed", lines_then(3 * page, "MyApp\n")},
      {"one line ending in FROM", one_line(4 * page, "MyApp")},
      {"one line ending in a part of FROM", one_line(4 * page, "MyA")},
      {"one line ending in a spelling asked about", one_line(4 * page, "myaPP")},
      {"one line ending in a line feed", one_line(4 * page, "MyApp\n")},
      {"one page of FROM", one_line(page, std::string(page % 5, 'x')).substr(0, page % 5) +
                               [&] {
                                 // 819 copies fill 4095 bytes of a 4096-byte page; the prefix of
                                 // page % 5 = 1 byte makes up the rest. The padding is in front so
                                 // that the last copy ends on the page's last byte.
                                 std::string s;
                                 while (s.size() + 5 <= page) s += "MyApp";
                                 return s;
                               }()},
  };
  StreamLimits limits;
  limits.block = page;  // windows and runs of lines that end where the text does
  limits.site_context = 16;
  for (const auto& c : kCases) {
    // GuardedView's guard page sits at the text's end only if this holds.
    ASSERT_EQ(c.text.size() % page, 0u) << c.label;
    for (const bool lent : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (lent ? ", lent to a writer" : ""));
      const Pattern pattern("NewTool", "MyApp", CodePage::kUtf8);
      ScriptedDialogs read_answers({6});
      PassContext read_context(read_answers);
      int read_steps = 0;
      MemoryFilePair read(c.text);
      // The same text read through ordinary files gives the expected result, steps, output and
      // questions, so the table needs no expected outputs. Each conversion has its own answers and
      // context, so neither uses up the other's.
      const StreamOutcome expected =
          ConvertStream(read.in(), read.out(), pattern, read_context, read_steps, limits);
      ASSERT_TRUE(read.out().Close().ok());

      GuardedView view(c.text);
      // Also stops the case if the mapping failed, as the view would then be empty.
      ASSERT_EQ(view.Bytes(), c.text);
      MemoryFileSystem fs;
      auto opened = fs.OpenWrite("/out", 0644);
      ASSERT_TRUE(opened.ok());
      std::unique_ptr<OutputFile> out = std::move(*opened);
      BlockLender* lender = nullptr;
      if (lent) {
        std::unique_ptr<BackgroundOutputFile> behind = BackgroundOutputFile::Start(out);
        ASSERT_NE(behind, nullptr);
        // The raw pointer stays good after the move below: moving a unique_ptr hands over
        // ownership but leaves the object where it is. From then on `out` owns the writer, and
        // must outlive the conversion that uses `lender`.
        lender = behind.get();
        out = std::move(behind);
      }
      ScriptedDialogs mapped_answers({6});
      PassContext mapped_context(mapped_answers);
      int mapped_steps = 0;
      const StreamOutcome mapped =
          ConvertMappedStream(view, *out, pattern, mapped_context, mapped_steps, limits, lender);
      ASSERT_TRUE(out->Close().ok());
      EXPECT_EQ(mapped.result, expected.result);
      EXPECT_EQ(mapped_steps, read_steps);
      EXPECT_EQ(fs.Contents("/out"), read.written());
      EXPECT_EQ(mapped_answers.questions, read_answers.questions);
    }
  }
}

}  // namespace
}  // namespace zandrel
