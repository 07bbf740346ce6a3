// The suite of HeldFolders, run over every FolderOpener of this system and over a fake one. A
// tree type gives a fresh folder to hold and the opener of its system:
//   using Char; FolderOpener<Char>& opener(); FolderHandle OpenRoot();
//   std::basic_string<Char> Path(const std::string& relative);  // '/' in `relative`
//   void MakeFolder(const std::string& relative);  // the folders on the way too
//   bool MakeLink(const std::string& relative, const std::string& target);  // false: cannot
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/held_folders.h"

namespace zandrel::testing {

// An opener that counts the folders it opened below the roots and keeps those still open.
template <typename Char>
class CountingOpener final : public FolderOpener<Char> {
 public:
  using NameView = std::basic_string_view<Char>;
  explicit CountingOpener(FolderOpener<Char>& real) : real_(real) {}
  StatusOr<FolderHandle> OpenBelow(FolderHandle parent, NameView name, bool create, FsAction action,
                                   const std::string& path) override {
    StatusOr<FolderHandle> opened = real_.OpenBelow(parent, name, create, action, path);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (opened) open_.insert(*opened);
    return opened;
  }
  void Close(FolderHandle folder) override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      open_.erase(folder);
    }
    real_.Close(folder);
  }
  bool SameName(NameView a, NameView b) const override { return real_.SameName(a, b); }
  Char Separator() const override { return real_.Separator(); }
  // The folders below the roots open now.
  std::size_t open() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return open_.size();
  }

 private:
  FolderOpener<Char>& real_;
  mutable std::mutex mutex_;
  std::set<FolderHandle> open_;
};

template <typename Tree>
class HeldFoldersSuite : public ::testing::Test {
 protected:
  using Char = typename Tree::Char;
  using Held = HeldFolders<Char>;
  using Way = typename Held::Way;

  // A cache over the tree with `bounds`, its root held (as one of sources with `source`).
  std::unique_ptr<Held> Cache(HeldBounds bounds, bool source = false) {
    auto held = std::make_unique<Held>(opener_, bounds);
    held->Hold(tree_.Path(""), tree_.OpenRoot(), source);
    return held;
  }
  // Reaches `relative` below the root; how many folders that opened.
  std::uint64_t Opens(Held& held, const std::string& relative) {
    const std::uint64_t before = held.opened();
    const StatusOr<Way> way = held.Reach(tree_.Path(relative), FsAction::kWrite, relative);
    EXPECT_TRUE(way.ok()) << way.status().ToString();
    EXPECT_TRUE(way.ok() && way->below_root());
    return held.opened() - before;
  }
  // "a/b/…" `depth` folders deep, and a file name below it.
  static std::string Deep(int depth) {
    std::string path;
    for (int i = 0; i < depth; ++i) path += "d" + std::to_string(i) + "/";
    return path + "x.txt";
  }

  Tree tree_;
  CountingOpener<Char> opener_{tree_.opener()};
};

TYPED_TEST_SUITE_P(HeldFoldersSuite);

// The chain of the way reached last is used again, as far as it leads.
TYPED_TEST_P(HeldFoldersSuite, TheWayReachedLastIsOpenedOnce) {
  this->tree_.MakeFolder("a/b/c");
  this->tree_.MakeFolder("a/b/d");
  auto held = this->Cache({.max_held = 8, .outermost = 4, .max_recent = 4});
  const struct {
    const char* path;
    std::uint64_t opens;
  } cases[] = {
      {"a/b/c/x.txt", 3}, {"a/b/c/y.txt", 0}, {"a/b/d/x.txt", 1},
      {"a/x.txt", 0},     {"a/b/c/x.txt", 1},  // a shallower way keeps the deeper folders
      {"x.txt", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(this->Opens(*held, c.path), c.opens);
  }
  EXPECT_EQ(this->opener_.open(), 3u);  // a, b and c; d was let go
  held->Release();
}

// Past the bound, the outermost folders and the deepest ones stay held: the same deep folder is
// reached again at no cost, and no more than the bound stays open.
TYPED_TEST_P(HeldFoldersSuite, TheBoundKeepsTheOutermostAndTheDeepestFolders) {
  const std::string deep = this->Deep(12);
  this->tree_.MakeFolder(deep.substr(0, deep.rfind('/')));
  for (const bool whole_way : {false, true}) {
    SCOPED_TRACE(whole_way ? "the whole way held for a call" : "the last folder held");
    auto held =
        this->Cache({.max_held = 4, .outermost = 2, .max_recent = 4, .whole_way = whole_way});
    EXPECT_EQ(this->Opens(*held, deep), 12u);
    EXPECT_LE(this->opener_.open(), 4u);
    // Held whole, the outermost four are kept; otherwise two outermost and the deepest two.
    EXPECT_EQ(this->Opens(*held, deep), whole_way ? 8u : 0u);
    EXPECT_EQ(this->Opens(*held, this->Deep(1)), 0u);
    held->Release();
    EXPECT_EQ(this->opener_.open(), 0u);
  }
}

// A call's way keeps its folders open while it lives: the last one, or with `whole_way` all.
TYPED_TEST_P(HeldFoldersSuite, AWayKeepsItsFoldersWhileItLives) {
  const std::string deep = this->Deep(6);
  this->tree_.MakeFolder(deep.substr(0, deep.rfind('/')));
  for (const bool whole_way : {false, true}) {
    SCOPED_TRACE(whole_way ? "whole way" : "last folder");
    auto held =
        this->Cache({.max_held = 2, .outermost = 1, .max_recent = 4, .whole_way = whole_way});
    {
      const auto way = held->Reach(this->tree_.Path(deep), FsAction::kRead, deep);
      ASSERT_TRUE(way.ok());
      EXPECT_EQ(this->opener_.open(), whole_way ? 6u : 2u);
    }
    EXPECT_EQ(this->opener_.open(), 2u);
    held->Release();
  }
}

// A link on the way is refused, named, and nothing past it is opened; so is a missing folder.
TYPED_TEST_P(HeldFoldersSuite, ALinkOrAMissingFolderOnTheWayFailsTheCall) {
  this->tree_.MakeFolder("real/inner");
  auto held = this->Cache({.max_held = 8, .outermost = 4, .max_recent = 4});
  const auto missing = held->Reach(this->tree_.Path("gone/inner/x.txt"), FsAction::kWrite, "shown");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.status().action(), FsAction::kWrite);
  EXPECT_EQ(missing.status().path(), "shown");
  EXPECT_EQ(missing.status().code(), FsCode::kNotFound);
  if (!this->tree_.MakeLink("link", "real")) GTEST_SKIP() << "no links here";
  const std::uint64_t before = held->opened();
  const auto linked = held->Reach(this->tree_.Path("link/inner/x.txt"), FsAction::kList, "shown");
  ASSERT_FALSE(linked.ok());
  EXPECT_EQ(linked.status().code(), FsCode::kNotRegularFile);
  EXPECT_EQ(linked.status().reason(),
            "a folder on the way (link) is a link, which is not followed");
  EXPECT_EQ(held->opened(), before);
  held->Release();
}

// The folders a chain holds now can be had by their paths, those it let go of not.
TYPED_TEST_P(HeldFoldersSuite, TheFoldersOfAChainAreFoundByPath) {
  this->tree_.MakeFolder("a/b/c");
  auto held = this->Cache({.max_held = 8, .outermost = 4, .max_recent = 4});
  EXPECT_EQ(this->Opens(*held, "a/b/c/x.txt"), 3u);
  EXPECT_EQ(this->Opens(*held, "a/x.txt"), 0u);
  const struct {
    const char* path;
    bool held;
  } cases[] = {{"a", true},    {"a/b", true},      {"a/b/c", true},
               {"a/c", false}, {"a/b/c/d", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(held->HeldAt(this->tree_.Path(c.path)) != nullptr, c.held);
  }
  held->Release();
  EXPECT_FALSE(held->HeldAt(this->tree_.Path("a")));
}

// A folder forgotten is let go with those below it, and opened again when next reached; a root
// forgotten is no root any more.
TYPED_TEST_P(HeldFoldersSuite, AForgottenFolderIsLetGo) {
  this->tree_.MakeFolder("a/b/c");
  auto held = this->Cache({.max_held = 8, .outermost = 4, .max_recent = 4});
  EXPECT_EQ(this->Opens(*held, "a/b/c/x.txt"), 3u);
  EXPECT_FALSE(held->Forget(this->tree_.Path("a/b"), true));
  EXPECT_EQ(this->opener_.open(), 1u);
  EXPECT_EQ(this->Opens(*held, "a/b/c/x.txt"), 2u);
  EXPECT_TRUE(held->Forget(this->tree_.Path(""), true));
  EXPECT_EQ(this->opener_.open(), 0u);
  const auto outside = held->Reach(this->tree_.Path("a/x.txt"), FsAction::kRead, "a/x.txt");
  ASSERT_TRUE(outside.ok());
  EXPECT_FALSE(outside->below_root());
}

// A folder made through the cache is the next one of the chain.
TYPED_TEST_P(HeldFoldersSuite, AFolderMadeIsHeldForWhatGoesInIt) {
  this->tree_.MakeFolder("a");
  auto held = this->Cache({.max_held = 8, .outermost = 4, .max_recent = 4});
  const auto way = held->Reach(this->tree_.Path("a/new"), FsAction::kCreateFolder, "a/new");
  ASSERT_TRUE(way.ok());
  std::basic_string<typename TypeParam::Char> name;
  for (char c : std::string("new")) name += static_cast<typename TypeParam::Char>(c);
  ASSERT_TRUE(held->Create(*way, name, FsAction::kCreateFolder, "a/new").ok());
  EXPECT_EQ(this->Opens(*held, "a/new/x.txt"), 0u);
  EXPECT_EQ(held->Create(*way, name, FsAction::kCreateFolder, "a/new").code(), FsCode::kExists);
  held->Release();
}

// Another thread than the holder's leaves the chain as it is and finds its folder again by path;
// a root of outputs is no way for sources only.
TYPED_TEST_P(HeldFoldersSuite, OtherThreadsKeepTheirFoldersByPath) {
  this->tree_.MakeFolder("a/b");
  this->tree_.MakeFolder("c");
  auto held = this->Cache({.max_held = 8, .outermost = 4, .max_recent = 4});
  EXPECT_EQ(this->Opens(*held, "c/x.txt"), 1u);
  std::thread worker([&] {
    EXPECT_EQ(this->Opens(*held, "a/b/x.txt"), 2u);
    EXPECT_EQ(this->Opens(*held, "a/b/y.txt"), 0u);
  });
  worker.join();
  EXPECT_EQ(this->Opens(*held, "c/y.txt"), 0u);  // the holder's chain still leads to c
  const auto sources = held->Reach(this->tree_.Path("c/x.txt"), FsAction::kRead, "c", true);
  ASSERT_TRUE(sources.ok());
  EXPECT_FALSE(sources->below_root());
  held->Release();
  EXPECT_EQ(this->opener_.open(), 0u);
}

// The folders kept by path for other threads make way in the order they were used last, so that
// the folders the workers go on writing into stay while ones used once are let go.
TYPED_TEST_P(HeldFoldersSuite, TheFoldersKeptByPathLetGoOfTheLeastUsedLately) {
  for (const char* folder : {"a", "b", "c", "e"}) this->tree_.MakeFolder(folder);
  auto held = this->Cache({.max_held = 8, .outermost = 4, .max_recent = 2});
  EXPECT_EQ(this->Opens(*held, "c/x.txt"), 1u);
  std::thread worker([&] {
    EXPECT_EQ(this->Opens(*held, "a/x.txt"), 1u);
    EXPECT_EQ(this->Opens(*held, "b/x.txt"), 1u);
    EXPECT_EQ(this->Opens(*held, "a/y.txt"), 0u);
    EXPECT_EQ(this->Opens(*held, "e/x.txt"), 1u);  // b, used less lately than a, goes
    EXPECT_EQ(this->Opens(*held, "a/z.txt"), 0u);
    EXPECT_EQ(this->Opens(*held, "b/y.txt"), 1u);
  });
  worker.join();
  held->Release();
  EXPECT_EQ(this->opener_.open(), 0u);
}

REGISTER_TYPED_TEST_SUITE_P(HeldFoldersSuite, TheWayReachedLastIsOpenedOnce,
                            TheBoundKeepsTheOutermostAndTheDeepestFolders,
                            AWayKeepsItsFoldersWhileItLives, TheFoldersOfAChainAreFoundByPath,
                            ALinkOrAMissingFolderOnTheWayFailsTheCall, AForgottenFolderIsLetGo,
                            AFolderMadeIsHeldForWhatGoesInIt, OtherThreadsKeepTheirFoldersByPath,
                            TheFoldersKeptByPathLetGoOfTheLeastUsedLately);

}  // namespace zandrel::testing
