/*
 * Checks how a path's text alone, with no file opened, is sorted into convert, copy or unknown. A
 * table is filled with the defaults or entry by entry, a snapshot is taken once the entries are
 * in, and each lookup goes to the snapshot with a code page that governs lower-casing. The last
 * test looks at the table itself: the order of its defaults and its limits.
 */
#include "settings/file_types.h"

#include <gtest/gtest.h>

namespace zandrel {
namespace {

FileTypeSnapshot Defaults(FileTypeTable& table) {
  SetDefaultFileTypes(table);
  return TakeSnapshot(table);
}

TEST(ClassifyFile, DefaultTable) {
  FileTypeTable table;
  const FileTypeSnapshot snapshot = Defaults(table);
  // Only what follows the last dot of the last path component counts: pack.tar.txt goes by txt,
  // while the dot in /my.proj/Makefile belongs to a folder and gives no extension.
  const struct {
    const char* text;
    FileClass expected;
  } cases[] = {
      {"/src/Main.CPP", FileClass::kConvert},
      {"/src/logo.ico", FileClass::kCopy},
      {"/src/LICENSE", FileClass::kUnknown},
      {"/my.proj/Makefile", FileClass::kUnknown},
      {"/src/pack.tar.txt", FileClass::kConvert},
      {"/src/file.", FileClass::kUnknown},
      {"/src/App.dsw", FileClass::kConvert},
      {"x.vcproj", FileClass::kConvert},
      {"x.VcProj", FileClass::kConvert},
      {"$readme.md", FileClass::kUnknown},
      {"a.manifest", FileClass::kConvert},
      {"a.manifestx", FileClass::kUnknown},
      {".h", FileClass::kConvert},
      {"", FileClass::kUnknown},
      {"a.verylongextensionname", FileClass::kUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ClassifyFile(snapshot, c.text, CodePage::kUtf8), c.expected);
  }
}

TEST(ClassifyFile, OtherTables) {
  FileTypeTable table;
  const FileTypeSnapshot empty = TakeSnapshot(table);
  EXPECT_EQ(ClassifyFile(empty, "a.cpp", CodePage::kUtf8), FileClass::kUnknown);

  // Lookup lower-cases the path's extension but not the entry, so an entry stored as CPP matches
  // neither a.cpp nor a.CPP below.
  ASSERT_EQ(AddFileType(table, "CPP", 3), AddResult::kAdded);
  ASSERT_EQ(AddFileType(table, "txt", 1), AddResult::kAdded);
  // Repeated names are accepted and the later entry decides, so a.bat goes by -3, which copies; 3
  // converts.
  for (std::int32_t flags : {0, 2, 4, -3})
    ASSERT_EQ(AddFileType(table, "bat", flags), AddResult::kAdded);
  ASSERT_EQ(AddFileType(table, "txt", 3), AddResult::kAdded);
  const FileTypeSnapshot snapshot = TakeSnapshot(table);
  EXPECT_EQ(ClassifyFile(snapshot, "a.cpp", CodePage::kUtf8), FileClass::kUnknown);
  EXPECT_EQ(ClassifyFile(snapshot, "a.CPP", CodePage::kUtf8), FileClass::kUnknown);
  EXPECT_EQ(ClassifyFile(snapshot, "a.bat", CodePage::kUtf8), FileClass::kCopy);
  EXPECT_EQ(ClassifyFile(snapshot, "a.txt", CodePage::kUtf8), FileClass::kConvert);  // the later
}

TEST(ClassifyFile, DoubleByteCharactersInShiftJis) {
  FileTypeTable table;
  // ア is 0x83 0x41: its trail byte is the letter A, lower-cased only outside Shift-JIS.
  ASSERT_EQ(AddFileType(table, "\x83\x41", 3), AddResult::kAdded);
  // This is what the first entry's bytes become when 0x41 is lower-cased to 0x61. Its different
  // flags show which entry was matched: convert for the untouched pair, copy for the lower-cased
  // one.
  ASSERT_EQ(AddFileType(table, "\x83\x61", 1), AddResult::kAdded);
  const FileTypeSnapshot snapshot = TakeSnapshot(table);
  EXPECT_EQ(ClassifyFile(snapshot, "x.\x83\x41", CodePage::kShiftJis), FileClass::kConvert);
  EXPECT_EQ(ClassifyFile(snapshot, "x.\x83\x41", CodePage::kUtf8), FileClass::kCopy);
  // A lead byte at the very end has no trail byte to skip.
  EXPECT_EQ(ClassifyFile(snapshot, "x.\x83", CodePage::kShiftJis), FileClass::kUnknown);
}

TEST(FileTypeTable, DefaultsAndLimits) {
  FileTypeTable table;
  SetDefaultFileTypes(table);
  ASSERT_EQ(table.count, 26);
  EXPECT_STREQ(table.entries[0].name, "dsw");
  EXPECT_STREQ(table.entries[1].name, "dsw");
  EXPECT_STREQ(table.entries[14].name, "cnt");
  EXPECT_STREQ(table.entries[18].name, "cnt");
  EXPECT_STREQ(table.entries[25].name, "manifest");
  for (int i : {19, 20, 21}) EXPECT_EQ(table.entries[i].flags, 1);
  // With 26 entries at 0 to 25, this is the first free slot.
  EXPECT_EQ(table.entries[26].name[0], '\0');

  // The refused name takes no slot: the 15-character one after it lands in entry 26.
  EXPECT_EQ(AddFileType(table, std::string(16, 'x'), 3), AddResult::kNameTooLong);
  EXPECT_EQ(AddFileType(table, std::string(15, 'x'), 3), AddResult::kAdded);
  EXPECT_EQ(std::string(table.entries[26].name), std::string(15, 'x'));
  while (table.count < kMaxFileTypes) ASSERT_EQ(AddFileType(table, "a", 3), AddResult::kAdded);
  EXPECT_EQ(AddFileType(table, "b", 3), AddResult::kTableFull);
  EXPECT_EQ(table.count, kMaxFileTypes);
}

}  // namespace
}  // namespace zandrel
