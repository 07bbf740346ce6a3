// What reading and writing many keys costs: the settings document's index, and the desktop
// program's pattern keys, read and written as far as they are there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/default_platform.h"
#include "platform/ini_document.h"
#include "settings/options_file.h"
#include "settings/pattern_limit.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr std::size_t kKeys = 100000;

// "[S]" with the keys k0=v0 ... of `count`, a comment after them, then "[T]".
std::string ManyKeys(std::size_t count) {
  std::string text = "[S]\r\n";
  for (std::size_t i = 0; i < count; ++i) {
    text += "k" + std::to_string(i) + "=v" + std::to_string(i) + "\r\n";
  }
  return text + "; end\r\n[T]\r\nt=1\r\n";
}

TEST(IniDocumentIndex, EachKeyCostsOneLineHoweverManyThereAre) {
  const struct {
    const char* name;
    // What is done with key k<i> of [S], for each i below kKeys.
    void (*step)(IniDocument&, const std::string& key, std::size_t i);
    std::size_t parsed;    // lines parsed by all the steps
    const char* last_key;  // the key of the last step, and its value after them
    const char* last;
  } kCases[] = {
      {"reading every key",
       [](IniDocument& d, const std::string& key, std::size_t i) {
         EXPECT_EQ(d.Value("s", key), "v" + std::to_string(i));
       },
       kKeys, "k99999", "v99999"},
      {"writing every key",
       [](IniDocument& d, const std::string& key, std::size_t) { d.SetValue("S", key, "w"); },
       kKeys, "k99999", "w"},
      {"adding as many keys",
       [](IniDocument& d, const std::string&, std::size_t i) {
         d.SetValue("S", "added" + std::to_string(i), "n");
       },
       0, "added99999", "n"},
      {"reading keys that are not there",
       [](IniDocument& d, const std::string& key, std::size_t) {
         EXPECT_EQ(d.Value("S", "x" + key), std::nullopt);
       },
       0, "k99999", "v99999"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    IniDocument document(ManyKeys(kKeys));
    for (std::size_t i = 0; i < kKeys; ++i) c.step(document, "k" + std::to_string(i), i);
    EXPECT_EQ(document.lines_parsed(), c.parsed);
    EXPECT_EQ(document.Value("S", c.last_key), c.last);
    EXPECT_EQ(document.Value("T", "t"), "1");
  }
  // Keys added go after the section's last key, before its closing comment, in their order.
  IniDocument document(ManyKeys(2));
  ASSERT_TRUE(document.SetValue("S", "a", "1"));
  ASSERT_TRUE(document.SetValue("s", "B", "2"));
  ASSERT_TRUE(document.SetValue("S", "K1", "x"));  // the key there, in its own spelling
  EXPECT_EQ(document.Text(), "[S]\r\nk0=v0\r\nk1=x\r\na=1\r\nB=2\r\n; end\r\n[T]\r\nt=1\r\n");
  // A copy holds its own lines: a write to one leaves the other as it was.
  IniDocument copy = document;
  ASSERT_TRUE(copy.SetValue("S", "c", "3"));
  EXPECT_EQ(document.Value("S", "c"), std::nullopt);
  EXPECT_EQ(copy.Text(), "[S]\r\nk0=v0\r\nk1=x\r\na=1\r\nB=2\r\nc=3\r\n; end\r\n[T]\r\nt=1\r\n");
}

// True for the key of a pattern: "exclude" and its number.
bool IsPatternKey(std::string_view key) {
  return key.size() > kPatternKeyPrefix.size() && key.starts_with(kPatternKeyPrefix) &&
         key[kPatternKeyPrefix.size()] >= '0' && key[kPatternKeyPrefix.size()] <= '9';
}

// The store of a settings file, counting the pattern keys read and written through it.
class CountingStore final : public SettingsStore {
 public:
  explicit CountingStore(const std::string& path) : inner_(OpenSettingsStore(path).store) {}
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view fallback) const override {
    if (IsPatternKey(key)) ++pattern_reads;
    return inner_->GetString(section, key, fallback);
  }
  int GetInt(std::string_view section, std::string_view key, int fallback) const override {
    return inner_->GetInt(section, key, fallback);
  }
  bool WriteString(std::string_view section, std::string_view key,
                   std::string_view value) override {
    if (IsPatternKey(key)) ++pattern_writes;
    return inner_->WriteString(section, key, value);
  }
  bool WriteInt(std::string_view section, std::string_view key, int value) override {
    return WriteString(section, key, std::to_string(value));
  }
  std::string ListKeys(std::string_view section) const override {
    return inner_->ListKeys(section);
  }
  bool Flush() override { return inner_->Flush(); }

  mutable std::size_t pattern_reads = 0;
  std::size_t pattern_writes = 0;

 private:
  std::unique_ptr<SettingsStore> inner_;
};

// The lines "excludeI=PATTERN" of `patterns`, numbered from `first`.
std::string PatternLines(const std::vector<std::string>& patterns, std::size_t first = 1) {
  std::string lines;
  for (const std::string& pattern : patterns) {
    lines += "exclude" + std::to_string(first++) + "=" + pattern + "\r\n";
  }
  return lines;
}

TEST(OptionsPatterns, CountsGoAsFarAsTheKeysThatAreThere) {
  const std::vector<std::string> capped(kMaxPatternsPerFile, "p/");
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> loaded;
    std::size_t reads;  // pattern keys read by loading
    std::vector<std::string> new_patterns;
    std::string written;  // the section after writing them
    std::size_t writes;   // pattern keys written
  } kCases[] = {
      {"a count far past the keys",
       "[Options]\r\nexclude_patterns=2147483647\r\n" + PatternLines({"a", "b"}),
       {"a", "b"},
       3,
       {"x"},
       "[Options]\r\nexclude_patterns=1\r\nexclude1=x\r\nexclude2=\r\nunlisted=skip\r\n"
       "exclude_vcs=0\r\nexclude_build=0\r\n",
       2},
      {"empty keys passed by, a missing one ends",
       "[Options]\r\nexclude_patterns=5\r\n" + PatternLines({"a", "", "c"}) + "exclude5=e\r\n",
       {"a", "c"},
       4,
       {"a", "c"},
       "[Options]\r\nexclude_patterns=2\r\nexclude1=a\r\nexclude2=c\r\nexclude3=\r\n"
       "exclude5=e\r\nunlisted=skip\r\nexclude_vcs=0\r\nexclude_build=0\r\n",
       3},
      {"keys past the cap",
       "[Options]\r\nexclude_patterns=100003\r\n" + PatternLines(capped) +
           PatternLines({"q", "r", "s"}, kMaxPatternsPerFile + 1),
       capped,
       kMaxPatternsPerFile,
       {},
       "",  // not compared
       kMaxPatternsPerFile},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "Zandrel.ini", c.file);
    CountingStore store(dir / "Zandrel.ini");
    EXPECT_EQ(LoadOptions(store).exclude_patterns, c.loaded);
    EXPECT_EQ(store.pattern_reads, c.reads);
    WindowOptions options;
    options.exclude_patterns = c.new_patterns;
    store.pattern_writes = 0;
    ASSERT_TRUE(WriteOptions(store, options));
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(store.pattern_writes, c.writes);
    if (!c.written.empty()) {
      EXPECT_EQ(ReadFile(dir / "Zandrel.ini"), c.written);
    }
  }
}

}  // namespace
}  // namespace zandrel
