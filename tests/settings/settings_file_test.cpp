// LoadSettings and SaveSettings: on real settings files, and against a recording store for the
// order of the calls.
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/default_platform.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using Entries = std::vector<std::pair<std::string, int>>;

// The entries in table order as name and flags pairs, so that a failed comparison prints them and
// order and duplicates count. Slots from `count` on are left to UnusedEntriesAreZero().
Entries EntriesOf(const FileTypeTable& table) {
  Entries entries;
  for (int i = 0; i < table.count; ++i) {
    entries.emplace_back(table.entries[i].name, table.entries[i].flags);
  }
  return entries;
}

// The built-in table still has "dsw" and "cnt" twice, 26 entries in all. A test that expects what
// comes back from a saved file has to drop the repeats first.
Entries DefaultEntries() {
  FileTypeTable table;
  SetDefaultFileTypes(table);
  return EntriesOf(table);
}

// Every byte of entries at and past `count` is zero.
bool UnusedEntriesAreZero(const FileTypeTable& table) {
  // The comparison is over raw bytes, so a leftover name or flag in an unused slot fails even
  // where `count` hides it from EntriesOf().
  static const FileTypeEntry kZero{};
  for (int i = table.count; i < kMaxFileTypes; ++i) {
    if (std::memcmp(&table.entries[i], &kZero, sizeof kZero) != 0) return false;
  }
  return true;
}

// The opened settings are a temporary that lives to the end of the full expression, so the store
// is still there while LoadSettings() reads from it.
Settings LoadFrom(const std::string& path) { return LoadSettings(*OpenSettingsStore(path).store); }

SaveResult SaveTo(const std::string& path, const Settings& settings) {
  // Each save opens the file anew instead of reusing the store of the load, so edits made to the
  // file in between are what the save starts from. The named object keeps the store alive through
  // the call.
  const OpenedSettings opened = OpenSettingsStore(path);
  return SaveSettings(*opened.store, settings);
}

// Exactly what a save of the defaults writes into a new file: CR LF ends, a blank line between the
// sections, and 24 keys for 26 table entries, because the second "dsw" and the second "cnt" write
// to a key that is already there.
constexpr std::string_view kFirstRunFile =
    "[Rename]\r\nfrom=\r\nto=\r\n\r\n[Files]\r\n"
    "dsw=3\r\ndsp=3\r\nc=3\r\ncpp=3\r\ndef=3\r\nref=3\r\nh=3\r\nhpp=3\r\nrc=3\r\nrc2=3\r\n"
    "bat=3\r\ntxt=3\r\nrtf=3\r\ncnt=3\r\nhm=3\r\nhpj=3\r\nph=3\r\nico=1\r\nbmp=1\r\njpg=1\r\n"
    "sln=3\r\nvcproj=3\r\nuser=3\r\nmanifest=3\r\n";

TEST(SettingsFileTest, FirstRunUsesTheDefaultsAndSavesTheirTwentyFourKeys) {
  TempDir dir;
  // Neither config nor config/zandrel exists yet: loading has to cope with that, and saving has to
  // create both folders.
  const std::string path = dir / "config/zandrel/Zandrel.ini";
  const Settings loaded = LoadFrom(path);
  EXPECT_EQ(loaded.from, "");
  EXPECT_EQ(loaded.to, "");
  EXPECT_EQ(EntriesOf(loaded.file_types), DefaultEntries());
  EXPECT_EQ(loaded.file_types.count, 26);

  ASSERT_EQ(SaveTo(path, loaded), SaveResult::kSaved);
  EXPECT_EQ(ReadFile(path), kFirstRunFile);

  const OpenedSettings opened = OpenSettingsStore(path);
  const SettingsStore& store = *opened.store;
  // The 24 names have 74 bytes together, with one NUL after each 98, and the NUL that ends the
  // list makes 99. That is well below the list's limit, so none of the defaults is cut off.
  EXPECT_EQ(store.ListKeys(kFilesSection).size(), 99u);
  const Settings next = LoadSettings(store);
  Entries distinct = DefaultEntries();
  // The higher index goes first. Erasing index 1 before it would move the second "cnt" to index 17
  // and remove "ico" instead.
  distinct.erase(distinct.begin() + 18);  // the second "cnt"
  distinct.erase(distinct.begin() + 1);   // the second "dsw"
  EXPECT_EQ(EntriesOf(next.file_types), distinct);
  EXPECT_TRUE(UnusedEntriesAreZero(next.file_types));
}

// Whether the defaults apply depends on the key list being empty, not on the resulting table: a
// section holding only an overlong name gives no entries and still no defaults. Flags are looked
// up by name without regard to case, so txt=1 followed by TXT=3 gives 1 for both. A name may have
// 15 bytes; the one of 16 is dropped, and entries after it are still read.
TEST(SettingsFileTest, TableComesFromTheFilesSectionInFileOrder) {
  const struct {
    const char* name;
    std::string text;
    Entries entries;
  } kCases[] = {
      {"one key, no defaults added", "[Files]\r\ntxt=3\r\n", {{"txt", 3}}},
      {"file order, flags as read, missing numbers 0",
       "[Files]\r\nrc=3\r\nPNG=1\r\nodd=-2\r\nhex=0x3\r\nempty=\r\nword=convert\r\n",
       {{"rc", 3}, {"PNG", 1}, {"odd", -2}, {"hex", 3}, {"empty", 0}, {"word", 0}}},
      {"a repeated name twice, both with the first value",
       "[Files]\r\ntxt=1\r\nh=3\r\nTXT=3\r\n",
       {{"txt", 1}, {"h", 3}, {"TXT", 1}}},
      {"names longer than 15 bytes left out",
       "[Files]\r\nabcdefghijklmnop=3\r\nabcdefghijklmno=1\r\n" + std::string(200, 'q') +
           "=3\r\nh=3\r\n",
       {{"abcdefghijklmno", 1}, {"h", 3}}},
      {"only long names: an empty table, not the defaults",
       "[Files]\r\nabcdefghijklmnop=3\r\n",
       {}},
      {"empty section: the defaults", "[Files]\r\n; none yet\r\n[Other]\r\nx=1\r\n",
       DefaultEntries()},
      {"no section: the defaults", "[Rename]\r\nfrom=a\r\n", DefaultEntries()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "Zandrel.ini", c.text);
    const Settings loaded = LoadFrom(dir / "Zandrel.ini");
    EXPECT_EQ(EntriesOf(loaded.file_types), c.entries);
    EXPECT_TRUE(UnusedEntriesAreZero(loaded.file_types));
  }
}

// A section with a single key replaces the built-in table entirely: cpp, which the defaults would
// convert, is unknown here.
TEST(SettingsFileTest, OneKeyTableClassifiesOnlyThatType) {
  TempDir dir;
  WriteFile(dir / "Zandrel.ini", "[Files]\r\ntxt=3\r\n");
  const Settings loaded = LoadFrom(dir / "Zandrel.ini");
  const FileTypeSnapshot snapshot = TakeSnapshot(loaded.file_types);
  EXPECT_EQ(ClassifyFile(snapshot, "/src/$a.txt", CodePage::kUtf8), FileClass::kConvert);
  EXPECT_EQ(ClassifyFile(snapshot, "/src/$a.cpp", CodePage::kUtf8), FileClass::kUnknown);
}

// Key lookup in the file ignores case, but classification does not treat CPP as cpp. Even a.CPP,
// spelled like the key, stays unknown. The save must nevertheless keep the key as the user wrote
// it.
TEST(SettingsFileTest, UpperCaseKeyIsKeptButMatchesNoFile) {
  TempDir dir;
  const std::string path = dir / "Zandrel.ini";
  const std::string text = "[Rename]\r\nfrom=MyApp\r\nto=NewTool\r\n[Files]\r\nCPP=3\r\n";
  WriteFile(path, text);
  const Settings loaded = LoadFrom(path);
  EXPECT_EQ(EntriesOf(loaded.file_types), (Entries{{"CPP", 3}}));
  const FileTypeSnapshot snapshot = TakeSnapshot(loaded.file_types);
  EXPECT_EQ(ClassifyFile(snapshot, "/src/a.cpp", CodePage::kUtf8), FileClass::kUnknown);
  EXPECT_EQ(ClassifyFile(snapshot, "/src/a.CPP", CodePage::kUtf8), FileClass::kUnknown);
  ASSERT_EQ(SaveTo(path, loaded), SaveResult::kSaved);
  EXPECT_EQ(ReadFile(path), text);
}

// A load followed by a save may only change lines whose value reads differently from its plain
// decimal form. So "txt = 3" keeps its blanks, while hex=0x3 becomes 3 and junk=1abc becomes 1.
// With txt=1 and TXT=3 both entries hold 1 and both writes go to the first line, which leaves the
// second at 3. New keys go right after the last line of their section, before the blank line that
// follows it.
TEST(SettingsFileTest, SavingWritesBackWhatWasLoaded) {
  const struct {
    const char* name;
    std::string_view before;
    std::string_view after;
  } kCases[] = {
      {"plain values unchanged, LF and comments kept",
       "; my table\n[Rename]\nfrom=MyApp\nto=NewTool\n[Files]\nico=1\ntxt = 3\n",
       "; my table\n[Rename]\nfrom=MyApp\nto=NewTool\n[Files]\nico=1\ntxt = 3\n"},
      {"values rewritten as plain decimals",
       "[Rename]\r\nfrom=a\r\nto=b\r\n[Files]\r\nhex=0x3\r\njunk=1abc\r\nnone=\r\nneg=-4\r\n",
       "[Rename]\r\nfrom=a\r\nto=b\r\n[Files]\r\nhex=3\r\njunk=1\r\nnone=0\r\nneg=-4\r\n"},
      {"a repeated name leaves its second line alone",
       "[Rename]\r\nfrom=\r\nto=\r\n[Files]\r\ntxt=1\r\nTXT=3\r\n",
       "[Rename]\r\nfrom=\r\nto=\r\n[Files]\r\ntxt=1\r\nTXT=3\r\n"},
      {"long names stay untouched",
       "[Rename]\r\nfrom=\r\nto=\r\n[Files]\r\nabcdefghijklmnop = 0x1\r\nh=3\r\n",
       "[Rename]\r\nfrom=\r\nto=\r\n[Files]\r\nabcdefghijklmnop = 0x1\r\nh=3\r\n"},
      {"empty section receives the defaults in place",
       "[Rename]\r\nfrom=\r\nto=\r\n[Files]\r\n\r\n[Other]\r\nx=1\r\n",
       "[Rename]\r\nfrom=\r\nto=\r\n[Files]\r\ndsw=3\r\ndsp=3\r\nc=3\r\ncpp=3\r\ndef=3\r\nref=3\r\n"
       "h=3\r\nhpp=3\r\nrc=3\r\nrc2=3\r\nbat=3\r\ntxt=3\r\nrtf=3\r\ncnt=3\r\nhm=3\r\nhpj=3\r\n"
       "ph=3\r\nico=1\r\nbmp=1\r\njpg=1\r\nsln=3\r\nvcproj=3\r\nuser=3\r\nmanifest=3\r\n\r\n"
       "[Other]\r\nx=1\r\n"},
      {"missing names added to Rename", "[Files]\r\ntxt=3\r\n",
       "[Files]\r\ntxt=3\r\n\r\n[Rename]\r\nfrom=\r\nto=\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "Zandrel.ini";
    WriteFile(path, c.before);
    // LoadFrom() is evaluated as an argument, so it has finished reading before SaveTo() opens the
    // file for itself.
    ASSERT_EQ(SaveTo(path, LoadFrom(path)), SaveResult::kSaved);
    EXPECT_EQ(ReadFile(path), c.after);
  }
}

TEST(SettingsFileTest, NamesRoundTrip) {
  TempDir dir;
  const std::string path = dir / "Zandrel.ini";
  Settings settings;
  settings.from = "My App";
  // Leading blanks and a lone quote at the end are the hard case: reading trims blanks around a
  // value and removes an enclosing pair of quotes, so the written form has to protect both. The
  // bytes above 0x7F must come back unchanged, too.
  settings.to = "  \x83\x41\x83\x76\x83\x8A\"";
  SetDefaultFileTypes(settings.file_types);
  ASSERT_EQ(SaveTo(path, settings), SaveResult::kSaved);
  const Settings loaded = LoadFrom(path);
  EXPECT_EQ(loaded.from, settings.from);
  EXPECT_EQ(loaded.to, settings.to);
}

// A save writes the loaded entries one by one and removes nothing. The loaded txt=3 therefore
// overrides the edited 1, the unknown "new" survives, and the deleted cpp returns, now at the end
// of the section since its old line is gone.
TEST(SettingsFileTest, KeysEditedByHandBetweenLoadAndSave) {
  TempDir dir;
  const std::string path = dir / "Zandrel.ini";
  WriteFile(path, "[Rename]\r\nfrom=A\r\nto=B\r\n[Files]\r\ncpp=3\r\ntxt=3\r\nico=1\r\n");
  const Settings loaded = LoadFrom(path);
  // Meanwhile: cpp deleted, txt changed, new added.
  WriteFile(path, "[Rename]\r\nfrom=A\r\nto=B\r\n[Files]\r\ntxt=1\r\nico=1\r\nnew=3\r\n");
  ASSERT_EQ(SaveTo(path, loaded), SaveResult::kSaved);
  EXPECT_EQ(ReadFile(path),
            "[Rename]\r\nfrom=A\r\nto=B\r\n[Files]\r\ntxt=3\r\nico=1\r\nnew=3\r\ncpp=3\r\n");
  // The next load follows the new file order, so cpp has moved from first to last in the table.
  EXPECT_EQ(EntriesOf(LoadFrom(path).file_types),
            (Entries{{"txt", 3}, {"ico", 1}, {"new", 3}, {"cpp", 3}}));
}

// Names that the key list cuts off are never loaded, so a save cannot touch them, and the user's
// lines must still be there afterwards.
TEST(SettingsFileTest, NamesPastTheKeyListLimitStayInTheFile) {
  std::string text = "[Rename]\r\nfrom=\r\nto=\r\n[Files]\r\n";
  Entries listed;
  for (int i = 0; i < 25; ++i) {  // 25 names of 9 bytes: 251 bytes of the list
    // Starting from 10000000 keeps every number at eight digits, so each name takes nine bytes
    // plus its NUL in the list.
    const std::string name = "t" + std::to_string(10000000 + i);
    text += name + "=" + std::to_string(i % 4) + "\r\n";
    listed.emplace_back(name, i % 4);
  }
  // "ninechars" needs ten more bytes, 261 in all, one over the limit of 260. The list stops there,
  // so "z" is missing as well, although its two bytes would have fitted.
  text += "ninechars=3\r\nz=1\r\n";
  TempDir dir;
  const std::string path = dir / "Zandrel.ini";
  WriteFile(path, text);
  const Settings loaded = LoadFrom(path);
  EXPECT_EQ(EntriesOf(loaded.file_types), listed);
  ASSERT_EQ(SaveTo(path, loaded), SaveResult::kSaved);
  EXPECT_EQ(ReadFile(path), text);
}

TEST(SettingsFileTest, SaveReportsAFileThatCannotBeWritten) {
  TempDir dir;
  // A regular file stands where the folder "config" is needed, so the path cannot be created. The
  // save has to report that and leave the file as it is.
  WriteFile(dir / "config", "not a folder");
  Settings settings;
  SetDefaultFileTypes(settings.file_types);
  EXPECT_EQ(SaveTo(dir / "config/zandrel/Zandrel.ini", settings), SaveResult::kFailed);
  EXPECT_EQ(ReadFile(dir / "config"), "not a folder");
}

// A store that records every call and answers from fixed values.
class RecordingStore final : public SettingsStore {
 public:
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view fallback) const override {
    calls.push_back("GetString " + Name(section, key));
    // Returning the fallback makes both names come out as whatever LoadSettings() passes for a
    // missing value.
    return std::string(fallback);
  }
  int GetInt(std::string_view section, std::string_view key, int fallback) const override {
    calls.push_back("GetInt " + Name(section, key));
    // The offset shows that a flag really came from this call and which fallback was passed: a
    // loaded 5 means the fallback was 0.
    return fallback + 5;
  }
  bool WriteString(std::string_view section, std::string_view key,
                   std::string_view value) override {
    calls.push_back("WriteString " + Name(section, key) + "=" + std::string(value));
    // The call is recorded before the value is judged, so a refused write still counts in `calls`.
    return value != refused_value;
  }
  bool WriteInt(std::string_view section, std::string_view key, int value) override {
    calls.push_back("WriteInt " + Name(section, key) + "=" + std::to_string(value));
    return true;
  }
  std::string ListKeys(std::string_view section) const override {
    calls.push_back("ListKeys " + std::string(section));
    return key_list;
  }
  bool Flush() override {
    calls.push_back("Flush");
    return flush_result;
  }

  // A lone NUL is the empty key list. Tests that need entries replace it.
  std::string key_list = std::string(1, '\0');
  std::string refused_value = "\n";
  bool flush_result = true;
  // Mutable because the reading calls are const and have to be recorded as well.
  mutable std::vector<std::string> calls;

 private:
  static std::string Name(std::string_view section, std::string_view key) {
    return std::string(section) + "/" + std::string(key);
  }
};

TEST(SettingsFileTest, LoadReadsNamesThenListThenEachFittingEntry) {
  RecordingStore store;
  // The length is given because the text holds NULs, at the first of which the constructor would
  // otherwise stop: 4 bytes for txt, 17 for the long name, 4 for TXT and 1 for the end make 26.
  store.key_list = std::string("txt\0abcdefghijklmnop\0TXT\0\0", 26);
  const Settings loaded = LoadSettings(store);
  // The 16-byte name has no GetInt call: it is dropped before its value is asked for. TXT is asked
  // for under its own spelling, although txt came before it.
  EXPECT_EQ(store.calls,
            (std::vector<std::string>{"GetString Rename/from", "GetString Rename/to",
                                      "ListKeys Files", "GetInt Files/txt", "GetInt Files/TXT"}));
  EXPECT_EQ(EntriesOf(loaded.file_types), (Entries{{"txt", 5}, {"TXT", 5}}));
}

TEST(SettingsFileTest, SaveWritesNamesThenEveryEntryInTableOrderThenFlushes) {
  RecordingStore store;
  Settings settings;
  settings.from = "MyApp";
  settings.to = "NewTool";
  AddFileType(settings.file_types, "txt", 3);
  AddFileType(settings.file_types, "ico", 1);
  // A second "txt" with another value shows that the save neither merges duplicates nor corrects
  // flags: it writes both in table order.
  AddFileType(settings.file_types, "txt", -1);
  EXPECT_EQ(SaveSettings(store, settings), SaveResult::kSaved);
  EXPECT_EQ(store.calls,
            (std::vector<std::string>{"WriteString Rename/from=MyApp",
                                      "WriteString Rename/to=NewTool", "WriteInt Files/txt=3",
                                      "WriteInt Files/ico=1", "WriteInt Files/txt=-1", "Flush"}));
}

// A refused write must not stop the ones after it, nor the flush, and a failed flush alone is
// enough for kFailed. Both cases therefore expect four calls: from, to, txt and Flush.
TEST(SettingsFileTest, SaveReportsEachKindOfFailureAndStillWritesTheRest) {
  const struct {
    const char* name;
    std::string from;
    bool flush_result;
  } kCases[] = {
      {"a value the store refuses", "\n", true},
      {"a flush that fails", "MyApp", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    RecordingStore store;
    store.flush_result = c.flush_result;
    Settings settings;
    settings.from = c.from;
    AddFileType(settings.file_types, "txt", 3);
    EXPECT_EQ(SaveSettings(store, settings), SaveResult::kFailed);
    EXPECT_EQ(store.calls.size(), 4u);
    EXPECT_EQ(store.calls.back(), "Flush");
  }
}

}  // namespace
}  // namespace zandrel
