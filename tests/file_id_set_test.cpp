#include "drop/file_id_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace zandrel {
namespace {

// Adds and asks as a std::set does, for identities of every kind: inodes at both ends, several
// devices, and enough of them that each table grows many times.
TEST(FileIdSet, HoldsWhatAStdSetHolds) {
  std::mt19937_64 random(7);
  std::vector<FileId> ids = {{0, 0}, {0, ~0ull}, {~0ull, 0}, {~0ull, ~0ull}, {5, 1}, {5, 2}};
  for (int i = 0; i < 20000; ++i) ids.push_back({64770, 1000 + static_cast<std::uint64_t>(i)});
  for (int i = 0; i < 20000; ++i) ids.push_back({random() % 3, random() % 50000});
  std::set<std::pair<std::uint64_t, std::uint64_t>> reference;
  FileIdSet set;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const FileId& id = ids[i];
    const bool fresh = reference.insert({id.device, id.inode}).second;
    ASSERT_EQ(set.insert(id), fresh ? 1u : 0u) << i;
    ASSERT_EQ(set.count(id), 1u) << i;
    // Its neighbours are there only when added.
    for (const FileId other : {FileId{id.device, id.inode + 1}, FileId{id.device + 1, id.inode}}) {
      ASSERT_EQ(set.count(other), reference.count({other.device, other.inode})) << i;
    }
  }
  EXPECT_EQ(set.size(), reference.size());
}

}  // namespace
}  // namespace zandrel
