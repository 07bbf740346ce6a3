/*
 * Adds entries to the log one by one and checks that it gives them all back in the order they were
 * added, field by field. What goes in is a path, a folder flag and a PathInfo; what comes out is a
 * list of CreatedEntry, in which the link flag has to be derived from the kind. The values are
 * extreme or jump about, so a log that stores entries in a packed form must still restore them
 * exactly.
 */
#include "drop/created_log.h"

#include <gtest/gtest.h>

namespace zandrel {
namespace {

TEST(CreatedLog, GivesBackEveryEntryInOrder) {
  const std::vector<CreatedEntry> added = {
      {"/w/BarApp", true, {1, 2}},
      {"/w/BarApp/BarApp.cpp", false, {1, 3}, 12345, 1700000000123456789},
      {"/w/BarApp/res", true, {1, 300}},
      {"/w/BarApp/res/a\xE3\x82\xA2.ico", false, {~0ull, ~0ull}},
      {"/w/BarApp/b", false, {0, 0}},
      {"/w/BarApp/b", false, {0, 1}},  // the same path again, made anew
      {"/x", false, {7, 1ull << 40}, ~0ull, -5},
      {"/w/BarApp/link", false, {1, 9}, 11, 42, true},  // a link keeps its size and time too
  };
  CreatedLog log;
  EXPECT_TRUE(log.Entries().empty());
  for (const CreatedEntry& entry : added) {
    // Folders are passed with the kind kFile as well, so the folder argument alone marks them. The
    // kind kOther is what comes back as a link.
    log.Add(entry.path, entry.folder,
            PathInfo{entry.link ? EntryKind::kOther : EntryKind::kFile, entry.id, entry.size,
                     entry.change_time});
  }
  EXPECT_EQ(log.size(), added.size());
  const std::vector<CreatedEntry> entries = log.Entries();
  ASSERT_EQ(entries.size(), added.size());
  for (std::size_t i = 0; i < added.size(); ++i) {
    SCOPED_TRACE(added[i].path);
    EXPECT_EQ(entries[i].path, added[i].path);
    EXPECT_EQ(entries[i].folder, added[i].folder);
    EXPECT_EQ(entries[i].link, added[i].link);
    EXPECT_EQ(entries[i].id, added[i].id);
    EXPECT_EQ(entries[i].size, added[i].size);
    EXPECT_EQ(entries[i].change_time, added[i].change_time);
  }
}

// Entries enough to fill many chunks, with identities and times that go up, down and wrap: each
// comes back as it was added.
TEST(CreatedLog, GivesBackEveryEntryAcrossItsChunks) {
  std::vector<CreatedEntry> added;
  for (std::uint64_t i = 0; i < 30000; ++i) {
    const std::string folder = "/w/BarApp/folder" + std::to_string(i / 100);
    // A folder entry precedes each hundred files, which makes 30300 entries. Folder identities
    // count down from 5000000 while those of the files climb in steps of 7919.
    if (i % 100 == 0) added.push_back({folder, true, {1, 5000000 - i}});
    const std::int64_t time = (i % 7 == 0 ? -1 : 1) * static_cast<std::int64_t>(i * 1000003);
    // The first half of the identity leaps between 1 and values near the top of its range: 1 for i
    // = 2, ~0 - 3 for i = 3, 1 again for i = 4. Times change sign too: -7000021 for i = 7, 8000024
    // for i = 8.
    added.push_back({folder + "/" + std::string(i % 50, 'x') + std::to_string(i),
                     false,
                     {i % 3 == 0 ? ~0ull - i : 1, i * 7919},
                     i,
                     time,
                     i % 11 == 0});
  }
  CreatedLog log;
  for (const CreatedEntry& entry : added) {
    log.Add(entry.path, entry.folder,
            PathInfo{entry.link ? EntryKind::kOther : EntryKind::kFile, entry.id, entry.size,
                     entry.change_time});
  }
  const std::vector<CreatedEntry> entries = log.Entries();
  ASSERT_EQ(entries.size(), added.size());
  for (std::size_t i = 0; i < added.size(); ++i) {
    SCOPED_TRACE(added[i].path);
    // ASSERT stops at the first entry that differs, as one bad entry could spoil thousands after
    // it.
    ASSERT_EQ(entries[i].path, added[i].path);
    ASSERT_EQ(entries[i].folder, added[i].folder);
    ASSERT_EQ(entries[i].link, added[i].link);
    ASSERT_EQ(entries[i].id, added[i].id);
    ASSERT_EQ(entries[i].size, added[i].folder ? 0 : added[i].size);
    ASSERT_EQ(entries[i].change_time, added[i].folder ? 0 : added[i].change_time);
  }
}

}  // namespace
}  // namespace zandrel
