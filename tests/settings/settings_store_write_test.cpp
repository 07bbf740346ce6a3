// Writing a settings file through the platform's store: changes in place, additions, the bytes
// left alone, gathered writes, and a failed replacement that changes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/default_platform.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::Exists;
using testing::NamesIn;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Holds views, not copies, so the text behind a case must outlive it; the string literals in the
// table below do.
struct Write {
  std::string_view section, key, value;
};

// The platform's store over the file at `path`.
std::unique_ptr<SettingsStore> OpenStore(const std::string& path) {
  // Only the store is kept from the result of opening. The tests dereference it unchecked, so it
  // has to be non-null even where the file doesn't exist yet.
  return OpenSettingsStore(path).store;
}

// Each row gives a file's bytes, the writes and the exact bytes expected after one flush. A
// replaced line is rewritten without its blanks but keeps the key's own spelling: "  Cpp = 1" set
// to 3 becomes "Cpp=3". Added lines end in \r\n even in a file that uses \n, so "[files]\nh=3\n"
// gains "cpp=3\r\n".
TEST(SettingsStoreWriteTest, WritesChangeOnlyWhatTheyMust) {
  const struct {
    const char* name;
    std::optional<std::string_view> before;  // nullopt: no file
    std::vector<Write> writes;
    std::string_view after;
  } kCases[] = {
      {"missing file created", std::nullopt, {{"Rename", "from", "a"}}, "[Rename]\r\nfrom=a\r\n"},
      {"empty file", "", {{"Rename", "from", "a"}}, "[Rename]\r\nfrom=a\r\n"},
      {"value replaced in place, key spelling kept",
       "[Files]\r\n  Cpp = 1\r\nh=3\r\n",
       {{"Files", "cpp", "3"}},
       "[Files]\r\nCpp=3\r\nh=3\r\n"},
      {"same value leaves the line as it was",
       "[Files]\n ico = 1 \nh=3",
       {{"Files", "ICO", "1"}},
       "[Files]\n ico = 1 \nh=3"},
      {"only the first of two keys changes",
       "[F]\r\nx=1\r\nX=2\r\n",
       {{"F", "x", "5"}},
       "[F]\r\nx=5\r\nX=2\r\n"},
      {"missing key after the last key of its section",
       "[Rename]\r\nfrom=a\r\n\r\n; files\r\n[Files]\r\nh=3\r\n",
       {{"Rename", "to", "b"}},
       "[Rename]\r\nfrom=a\r\nto=b\r\n\r\n; files\r\n[Files]\r\nh=3\r\n"},
      {"missing key in a section without keys",
       "[Files]\r\n\r\n[Other]\r\nx=1\r\n",
       {{"Files", "txt", "3"}},
       "[Files]\r\ntxt=3\r\n\r\n[Other]\r\nx=1\r\n"},
      {"section matched without regard to case",
       "[files]\nh=3\n",
       {{"Files", "cpp", "3"}},
       "[files]\nh=3\ncpp=3\r\n"},
      {"missing key after a last line without line end",
       "[Files]\nh=3",
       {{"Files", "cpp", "3"}},
       "[Files]\nh=3\r\ncpp=3\r\n"},
      {"missing section at the end, after an empty line",
       "[Rename]\r\nfrom=a\r\n",
       {{"Files", "h", "3"}},
       "[Rename]\r\nfrom=a\r\n\r\n[Files]\r\nh=3\r\n"},
      {"missing section after a last line without line end",
       "; only a comment",
       {{"Files", "h", "3"}},
       "; only a comment\r\n\r\n[Files]\r\nh=3\r\n"},
      {"missing section after a file that ends blank",
       "[Rename]\r\nfrom=a\r\n\r\n",
       {{"Files", "h", "3"}},
       "[Rename]\r\nfrom=a\r\n\r\n[Files]\r\nh=3\r\n"},
      {"comments, junk and unknown sections kept byte for byte",
       ";top\n[Other]\nodd line\n k = v \n[Files]\r\n;x=9\r\nh=3\r\n",
       {{"Files", "h", "1"}, {"Files", "c", "3"}},
       ";top\n[Other]\nodd line\n k = v \n[Files]\r\n;x=9\r\nh=1\r\nc=3\r\n"},
      {"byte-order mark kept",
       "\xEF\xBB\xBF[Rename]\r\nfrom=a\r\n",
       {{"Rename", "from", "b"}},
       "\xEF\xBB\xBF[Rename]\r\nfrom=b\r\n"},
      {"a key before any section is no key of the section",
       "from=z\r\n[Rename]\r\n",
       {{"Rename", "from", "a"}},
       "from=z\r\n[Rename]\r\nfrom=a\r\n"},
      {"only the first section of a name is written",
       "[F]\r\na=1\r\n[F]\r\nb=2\r\n",
       {{"F", "b", "5"}},
       "[F]\r\na=1\r\nb=5\r\n[F]\r\nb=2\r\n"},
      {"later writes see earlier ones",
       std::nullopt,
       {{"F", "x", "1"}, {"F", "y", "2"}, {"f", "X", "3"}},
       "[F]\r\nx=3\r\ny=2\r\n"},
      {"empty value", "[Rename]\r\nfrom=a\r\n", {{"Rename", "from", ""}}, "[Rename]\r\nfrom=\r\n"},
      {"value that would lose blanks or quotes is quoted",
       std::nullopt,
       {{"R", "a", " x "}, {"R", "b", "\"q\""}, {"R", "c", "\"q"}},
       "[R]\r\na=\" x \"\r\nb=\"\"q\"\"\r\nc=\"q\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "Zandrel.ini";
    // With nullopt the file stays absent and the flush has to create it; an empty string makes a
    // real file of zero bytes. Both must end up with the same content.
    if (c.before) WriteFile(path, *c.before);
    const auto store = OpenStore(path);
    // The writes go through one store before a single flush, so they build on each other: x=1, y=2
    // and then f/X=3 leave "x=3" in its first place, with y after it.
    for (const Write& w : c.writes) EXPECT_TRUE(store->WriteString(w.section, w.key, w.value));
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(ReadFile(path), c.after);
    // The folder must hold the settings file alone; a helper file left behind by the replacement
    // would show up here.
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"Zandrel.ini"});
  }
}

TEST(SettingsStoreWriteTest, WrittenValuesReadBackAsThemselves) {
  // Blanks at either end, quotes, separators and the openings of comments and headers are what a
  // line-based reader could strip or misread. The last value begins with the bytes of a UTF-8
  // byte-order mark, which must count as content here because they don't open the file.
  const std::string_view kValues[] = {"plain", "",    " lead", "trail\t", "\"both\"",        "\"",
                                      "a\"b",  "x=y", ";semi", "[x]",     "\xEF\xBB\xBFmark"};
  TempDir dir;
  const std::string path = dir / "Zandrel.ini";
  {
    // This store lives only in the inner block, so it is destroyed before the file is reopened and
    // the values below come from disk, not from its memory.
    const auto store = OpenStore(path);
    for (std::size_t i = 0; i < std::size(kValues); ++i) {
      ASSERT_TRUE(store->WriteString("Values", "v" + std::to_string(i), kValues[i]));
    }
    EXPECT_TRUE(store->WriteInt("Values", "negative", -42));
    ASSERT_TRUE(store->Flush());
  }
  const auto reread = OpenStore(path);
  for (std::size_t i = 0; i < std::size(kValues); ++i) {
    SCOPED_TRACE(i);
    // The default differs from all the values, so a lost key can't pass for the empty value stored
    // under v1.
    EXPECT_EQ(reread->GetString("Values", "v" + std::to_string(i), "<none>"), kValues[i]);
  }
  EXPECT_EQ(reread->GetInt("Values", "negative", 0), -42);
  // The line break in front shows that the number stands on a line of its own, unquoted and with
  // its sign.
  EXPECT_NE(ReadFile(path).find("\r\nnegative=-42\r\n"), std::string::npos);
}

// The refused names are ones that would read back as something else: "a=b" would split at its
// first =, and blanks around a key are ignored when keys are matched.
TEST(SettingsStoreWriteTest, NamesAndValuesTheFileCannotHoldAreRefused) {
  const struct {
    const char* name;
    // Values with a NUL are built with an explicit length of 3; from a plain literal the view
    // would end at the NUL and hold just "a".
    std::string_view section, key, value;
  } kCases[] = {
      {"empty section", "", "k", "v"},
      {"] in a section", "a]b", "k", "v"},
      {"blank around a section", " S", "k", "v"},
      {"line break in a section", "S\n", "k", "v"},
      {"empty key", "S", "", "v"},
      {"= in a key", "S", "a=b", "v"},
      {"key that reads as a comment", "S", ";k", "v"},
      {"key that reads as a header", "S", "[k]", "v"},
      {"blank around a key", "S", "k ", "v"},
      {"NUL in a key", "S", std::string_view("a\0b", 3), "v"},
      {"CR in a value", "S", "k", "a\rb"},
      {"LF in a value", "S", "k", "a\nb"},
      {"NUL in a value", "S", "k", std::string_view("a\0b", 3)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "Zandrel.ini";
    // The value cases aim at this same key, so a write that was refused but partly applied would
    // change "old".
    WriteFile(path, "[S]\r\nk=old\r\n");
    const auto store = OpenStore(path);
    EXPECT_FALSE(store->WriteString(c.section, c.key, c.value));
    EXPECT_EQ(store->GetString("S", "k", ""), "old");
    // A refused write leaves nothing gathered, so the flush succeeds and the bytes stay as they
    // were.
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(ReadFile(path), "[S]\r\nk=old\r\n");
  }
}

TEST(SettingsStoreWriteTest, WritesAreGatheredUntilFlush) {
  TempDir dir;
  // Neither cfg nor cfg/zandrel exists yet; the flush has to make both.
  const std::string path = dir / "cfg/zandrel/Zandrel.ini";
  const auto store = OpenStore(path);
  ASSERT_TRUE(store->WriteString("Rename", "from", "MyApp"));
  ASSERT_TRUE(store->WriteInt("Files", "txt", 3));
  // Reads through the same store already see the gathered writes, although nothing is on disk.
  EXPECT_EQ(store->GetString("Rename", "from", ""), "MyApp");
  EXPECT_EQ(store->GetInt("Files", "txt", 0), 3);
  // The list ends each key with a NUL and the whole with one more, so "txt" takes 5 bytes; without
  // the length the expected string would stop at the first NUL.
  EXPECT_EQ(store->ListKeys("Files"), std::string("txt\0\0", 5));
  // Even the folders must wait for the flush.
  EXPECT_FALSE(Exists(dir / "cfg"));
  ASSERT_TRUE(store->Flush());
  EXPECT_EQ(ReadFile(path), "[Rename]\r\nfrom=MyApp\r\n\r\n[Files]\r\ntxt=3\r\n");
}

TEST(SettingsStoreWriteTest, FlushWithNothingGatheredCreatesNothing) {
  TempDir dir;
  const auto store = OpenStore(dir / "Zandrel.ini");
  EXPECT_TRUE(store->Flush());
  EXPECT_TRUE(NamesIn(dir.path()).empty());
}

TEST(SettingsStoreWriteTest, FlushAppliesTheWritesToTheFileAsItIsThen) {
  TempDir dir;
  const std::string path = dir / "Zandrel.ini";
  WriteFile(path, "[Files]\r\ntxt=3\r\n");
  const auto store = OpenStore(path);
  ASSERT_TRUE(store->WriteInt("Files", "txt", 1));
  // The store was opened when the file held only txt=3, so writing back a copy kept from then
  // would lose new=2.
  WriteFile(path, "[Files]\r\nnew=2\r\ntxt=3\r\n");  // edited by hand meanwhile
  ASSERT_TRUE(store->Flush());
  EXPECT_EQ(ReadFile(path), "[Files]\r\nnew=2\r\ntxt=1\r\n");
  // After the flush the store also answers from the file as it was merged, including the key it
  // never wrote.
  EXPECT_EQ(store->GetInt("Files", "new", 0), 2);
}

TEST(SettingsStoreWriteTest, FlushFailsWhereNoFileCanBe) {
  const struct {
    const char* name;
    const char* blocker;  // created as a file with the content "keep"
    const char* settings;
  } kCases[] = {
      {"a file where a folder must be", "cfg", "cfg/zandrel/Zandrel.ini"},
      {"a folder where the file must be", "Zandrel.ini/inside", "Zandrel.ini"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The second case needs WriteFile to make the parent folder: "Zandrel.ini/inside" turns
    // Zandrel.ini into a folder.
    WriteFile(dir / c.blocker, "keep");
    const auto store = OpenStore(dir / c.settings);
    // Gathering succeeds even where no file can be; the failure appears only at the flush.
    ASSERT_TRUE(store->WriteString("Rename", "from", "a"));
    EXPECT_FALSE(store->Flush());
    EXPECT_EQ(ReadFile(dir / c.blocker), "keep");
    // For "cfg" find returns npos and substr keeps the whole name; "Zandrel.ini/inside" is cut to
    // "Zandrel.ini". That is the one entry the folder may hold afterwards.
    const std::string top = std::string(c.blocker).substr(0, std::string(c.blocker).find('/'));
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{top});
  }
}

}  // namespace
}  // namespace zandrel
