// Reading a settings file through the platform's store: the INI rules, integers and the key list.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/default_platform.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::TempDir;
using testing::WriteFile;

// A store over a file holding `text`, written in a fresh folder.
class StoreOverText {
 public:
  // The text goes to disk before the store is opened, since opening is what reads it; read() then
  // tells how that went.
  explicit StoreOverText(std::string_view text) : path_(dir_ / "Zandrel.ini") {
    WriteFile(path_, text);
    opened_ = OpenSettingsStore(path_);
  }
  SettingsStore& operator*() { return *opened_.store; }
  SettingsStore* operator->() { return opened_.store.get(); }
  // What reading the file found.
  const Status& read() const { return opened_.read; }

 private:
  // The order of these members matters: path_ is built from dir_, so dir_ has to come first. On
  // destruction the store goes before the folder that holds its file.
  TempDir dir_;
  std::string path_;
  OpenedSettings opened_;
};

// The key list ListKeys() gives for `names`.
std::string KeyList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += name + '\0';
  // Each name ends in a NUL and one more ends the list, so no names at all give a single NUL, not
  // an empty string.
  return list + '\0';
}

TEST(SettingsStoreReadTest, StringValuesFollowTheIniRules) {
  // A fallback that no case has as its value, so that an empty value ("from=") can be told from a
  // missing key.
  constexpr std::string_view kNone = "<none>";
  // Blanks are trimmed first, then one enclosing pair of quotes, which is how " a b " keeps its
  // inner blanks. A header without its ] opens no section, so the key below it belongs to none. A
  // byte-order mark further down becomes part of the key's name; its literal is split there
  // because the f of "from" would otherwise be read as another hex digit of \xBF.
  const struct {
    const char* name;
    std::string_view text;
    std::string_view from;  // the value of Rename/from, kNone for the fallback
  } kCases[] = {
      {"exact", "[Rename]\r\nfrom=abc\r\n", "abc"},
      {"names ignore ASCII case", "[rENAME]\r\nFROM=abc\r\n", "abc"},
      {"blanks around names and values", " \t[ Rename ] \r\n  from \t=  a b \t\r\n", "a b"},
      {"enclosing quotes go, inner blanks stay", "[Rename]\r\nfrom = \" a b \" \r\n", " a b "},
      {"only the enclosing pair goes", "[Rename]\r\nfrom=\"a\"b\"\r\n", "a\"b"},
      {"a lone quote stays", "[Rename]\r\nfrom=\"abc\r\n", "\"abc"},
      {"byte-order mark skipped", "\xEF\xBB\xBF[Rename]\r\nfrom=abc\r\n", "abc"},
      {"LF line ends", "[Rename]\nfrom=abc\nto=x\n", "abc"},
      {"mixed line ends", "[Rename]\nto=x\r\nfrom=abc\n", "abc"},
      {"no line end at the end", "[Rename]\r\nfrom=abc", "abc"},
      {"comments skipped", "[Rename]\r\n;from=no\r\n \t; from=no\r\nfrom=abc\r\n", "abc"},
      {"line without = ignored", "[Rename]\r\nfrom\r\nfrom=abc\r\n", "abc"},
      {"first of two keys wins", "[Rename]\r\nFrom=abc\r\nfrom=def\r\n", "abc"},
      {"value keeps later =", "[Rename]\r\nfrom=a=b\r\n", "a=b"},
      {"empty value is a value", "[Rename]\r\nfrom=\r\n", ""},
      {"text after ] ignored", "[Rename] ; note\r\nfrom=abc\r\n", "abc"},
      {"bytes above 0x7f kept", "[Rename]\r\nfrom=\x83\x41\x83\x76\xff\r\n",
       "\x83\x41\x83\x76\xff"},
      {"key of another section", "[Files]\r\nfrom=abc\r\n[Rename]\r\nto=x\r\n", kNone},
      {"key before any section", "from=abc\r\n[Rename]\r\n", kNone},
      {"only the first section of a name", "[Rename]\r\nto=x\r\n[Rename]\r\nfrom=abc\r\n", kNone},
      {"header without ]", "[Rename\r\nfrom=abc\r\n", kNone},
      {"mark only counts at the start",
       "[Rename]\r\n\xEF\xBB\xBF"
       "from=abc\r\n",
       kNone},
      {"commented header", ";[Rename]\r\nfrom=abc\r\n", kNone},
      {"missing section", "[Files]\r\ntxt=3\r\n", kNone},
      {"empty file", "", kNone},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    StoreOverText store(c.text);
    // Odd lines are skipped, not reported: even a broken header or an empty file counts as read
    // without error.
    EXPECT_TRUE(store.read().ok()) << store.read().ToString();
    EXPECT_EQ(store->GetString("Rename", "from", kNone), c.from);
  }
}

TEST(SettingsStoreReadTest, LfFileValuesCarryNoCarriageReturn) {
  StoreOverText store("[Rename]\nfrom=abc\nto=x\n");
  EXPECT_EQ(store->GetString("Rename", "to", "-"), "x");
  EXPECT_EQ(store->GetString("rename", "TO", "-"), "x");
}

TEST(SettingsStoreReadTest, IntegersFollowTheIniRules) {
  // Negative and not the result of any case, so a fallback cannot be mistaken for a parsed 0.
  constexpr int kFallback = -7;
  // Parsing takes an optional sign and the digits that follow, then ignores the rest: 12abc is 12,
  // and "0x" is 0 because its zero counts as a digit. Without a digit right after the sign, as in
  // "+ 5", the fallback applies. Values out of range stop at the limits of int instead of
  // wrapping, so 0x100000000 gives INT_MAX and not 0.
  const struct {
    std::string_view value;
    int expected;
  } kCases[] = {
      {"3", 3},
      {"  42  ", 42},
      {"-12", -12},
      {"+7", 7},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-0x10", -16},
      {"12abc", 12},
      {"3 4", 3},
      {"0x", 0},
      {"0xg", 0},
      {"007", 7},
      {"\"5\"", 5},
      {"2147483647", INT_MAX},
      {"99999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999", INT_MIN},
      {"0x7fffffff", INT_MAX},
      {"0x100000000", INT_MAX},
      {"abc", kFallback},
      {"", kFallback},
      {"-", kFallback},
      {"+ 5", kFallback},
      {"x3", kFallback},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.value));
    StoreOverText store("[Files]\r\nk=" + std::string(c.value) + "\r\n");
    EXPECT_EQ(store->GetInt("Files", "k", kFallback), c.expected);
  }
  // A missing key and a missing section give the same fallback.
  StoreOverText store("[Files]\r\nk=3\r\n");
  EXPECT_EQ(store->GetInt("Files", "other", kFallback), kFallback);
  EXPECT_EQ(store->GetInt("Other", "k", kFallback), kFallback);
}

// The list repeats names as the file spells them, with the blanks around them gone. Duplicates are
// kept, although a lookup of either spelling finds only the first line.
TEST(SettingsStoreReadTest, KeyListNamesEveryKeyLineInFileOrder) {
  const struct {
    const char* name;
    std::string_view text;
    std::vector<std::string> keys;  // of section Files
  } kCases[] = {
      {"file order, as spelled", "[Files]\r\ncpp=3\r\nTXT=3\r\n h =3\r\n", {"cpp", "TXT", "h"}},
      {"comments, lines without = and empty names left out",
       "[Files]\r\n;c=1\r\nnokey\r\n = 5\r\ncpp=3\r\n\r\n",
       {"cpp"}},
      {"duplicates listed twice", "[Files]\r\ntxt=1\r\nTXT=3\r\n", {"txt", "TXT"}},
      {"section ends at the next header", "[Files]\r\na=1\r\n[Other]\r\nb=2\r\n", {"a"}},
      {"section name ignores case", "[fILES]\r\na=1\r\n", {"a"}},
      {"LF file", "[Files]\na=1\nb=2\n", {"a", "b"}},
      {"empty section", "[Files]\r\n[Other]\r\nb=2\r\n", {}},
      {"no such section", "[Other]\r\nb=2\r\n", {}},
      {"empty file", "", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    StoreOverText store(c.text);
    EXPECT_EQ(store->ListKeys("Files"), KeyList(c.keys));
  }
}

// `count` distinct names of nine bytes each: ten bytes of the list apiece.
std::vector<std::string> NineByteNames(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    // The start value keeps all numbers at eight digits; with the "n" in front each name has nine
    // bytes, however many are asked for.
    std::string digits = std::to_string(10000000 + i);
    names.push_back("n" + digits);
  }
  return names;
}

std::string FilesSection(const std::vector<std::string>& names) {
  std::string text = "[Files]\r\n";
  for (const std::string& name : names) text += name + "=3\r\n";
  return text;
}

TEST(SettingsStoreReadTest, KeyListStopsAtTheFirstNameThatDoesNotFit) {
  const std::vector<std::string> base = NineByteNames(25);  // 250 bytes, 251 with the end
  // Returns a copy of the 25 base names with `extra` behind them, so that the cases differ only in
  // what follows the first 250 bytes.
  const auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> names = base;
    names.insert(names.end(), extra.begin(), extra.end());
    return names;
  };
  // The limit of 260 counts every NUL, the final one included. After the base, "eightchr" adds 9
  // bytes for exactly 260, while "ninechars" adds 10 for 261 and is left out whole, not shortened.
  // A name of 258 bytes takes 260 by itself; one of 259 is too long, and the "a" after it is not
  // listed either, so the list is empty.
  const struct {
    const char* name;
    std::vector<std::string> in_file;
    std::vector<std::string> listed;
  } kCases[] = {
      {"exactly 260 bytes", with({"eightchr"}), with({"eightchr"})},
      {"261 bytes: the last name is left out", with({"ninechars"}), base},
      {"nothing after the cut, even what would fit", with({"ninechars", "z"}), base},
      {"one name of 258 bytes fits", {std::string(258, 'k')}, {std::string(258, 'k')}},
      {"one name of 259 bytes does not", {std::string(259, 'k'), "a"}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    StoreOverText store(FilesSection(c.in_file));
    const std::string list = store->ListKeys("Files");
    EXPECT_EQ(list, KeyList(c.listed));
    EXPECT_LE(list.size(), kKeyListSize);
  }
}

// A missing file, here with its folders missing too, is the normal state before the first save:
// the status is ok and each lookup gives its fallback.
TEST(SettingsStoreReadTest, MissingFileReadsAsEmpty) {
  TempDir dir;
  const OpenedSettings opened = OpenSettingsStore(dir / "no/such/Zandrel.ini");
  EXPECT_TRUE(opened.read.ok()) << opened.read.ToString();
  const SettingsStore& store = *opened.store;
  EXPECT_EQ(store.GetString("Rename", "from", "fallback"), "fallback");
  EXPECT_EQ(store.GetInt("Files", "txt", 9), 9);
  EXPECT_EQ(store.ListKeys("Files"), std::string(1, '\0'));
}

TEST(SettingsStoreReadTest, UnreadableFileIsReportedAndReadsAsEmpty) {
  TempDir dir;
  // Writing a file below it turns Zandrel.ini into a folder, which exists but cannot be read as a
  // file. Permissions would not do for this, since root ignores them.
  WriteFile(dir / "Zandrel.ini/inside", "[Rename]\r\nfrom=abc\r\n");  // a folder in the way
  const OpenedSettings opened = OpenSettingsStore(dir / "Zandrel.ini");
  EXPECT_FALSE(opened.read.ok());
  // The status has to carry enough for a message to the user: what was tried, on which path, and
  // why it failed.
  EXPECT_EQ(opened.read.action(), FsAction::kRead);
  EXPECT_EQ(opened.read.path(), dir / "Zandrel.ini");
  EXPECT_NE(opened.read.reason(), "");
  // A store is handed out even after a failed read, so callers can go on with the fallbacks
  // without checking for null.
  const SettingsStore& store = *opened.store;
  EXPECT_EQ(store.GetString("Rename", "from", "fallback"), "fallback");
  EXPECT_EQ(store.ListKeys("Files"), std::string(1, '\0'));
}

}  // namespace
}  // namespace zandrel
