// HeldFolders over a fake system: folders and links by path, handles by number.
#include <map>

#include "tests/held/held_folders_suite.h"

namespace zandrel::testing {
namespace {

// Runs the shared suite without touching a disk. FakeTree fills the entries map with folders and
// links, and FakeOpener resolves one name at a time below an open handle, recording each handle it
// gives out until Close removes it. The tree's destructor then checks that nothing, roots
// included, was left open.
class FakeOpener final : public FolderOpener<char> {
 public:
  enum class Kind { kFolder, kLink };
  std::map<std::string, Kind> entries{{"/root", Kind::kFolder}};
  std::map<FolderHandle, std::string> open;  // the handles open, with their folders

  FolderHandle OpenRoot() { return Open("/root"); }
  StatusOr<FolderHandle> OpenBelow(FolderHandle parent, std::string_view name, bool create,
                                   FsAction action, const std::string& path) override {
    const auto folder = open.find(parent);
    EXPECT_NE(folder, open.end()) << "opened below a folder that is not open";
    if (folder == open.end()) return Status(action, FsCode::kSystem, path, "bad handle");
    const std::string entry = folder->second + "/" + std::string(name);
    const auto there = entries.find(entry);
    if (create) {
      // A link counts as existing too, so creating over one gives kExists and not the refusal
      // below.
      if (there != entries.end()) return Status(action, FsCode::kExists, path, "exists");
      entries[entry] = Kind::kFolder;
      return Open(entry);
    }
    if (there == entries.end()) return Status(action, FsCode::kNotFound, path, "not found");
    if (there->second == Kind::kLink) {
      // The suite compares this text word for word, with the bare name and not its path.
      return Status(
          action, FsCode::kNotRegularFile, path,
          "a folder on the way (" + std::string(name) + ") is a link, which is not followed");
    }
    return Open(entry);
  }
  void Close(FolderHandle folder) override { EXPECT_EQ(open.erase(folder), 1u) << "closed twice"; }
  bool SameName(std::string_view a, std::string_view b) const override { return a == b; }
  char Separator() const override { return '/'; }

 private:
  FolderHandle Open(const std::string& folder) {
    // Numbers go up from 101 and are not used again, so a stale handle cannot match a folder
    // opened later.
    open[++last_] = folder;
    return last_;
  }
  FolderHandle last_ = 100;
};

struct FakeTree {
  using Char = char;
  FakeOpener fake;
  FolderOpener<char>& opener() { return fake; }
  FolderHandle OpenRoot() { return fake.OpenRoot(); }
  std::string Path(const std::string& relative) const {
    return relative.empty() ? "/root" : "/root/" + relative;
  }
  void MakeFolder(const std::string& relative) {
    // For "a/b" the passes enter "a", then "a/b": at npos substr takes the whole string and the
    // loop ends.
    for (std::size_t end = 0; end != std::string::npos;) {
      end = relative.find('/', end + 1);
      fake.entries[Path(relative.substr(0, end))] = FakeOpener::Kind::kFolder;
    }
  }
  // The target is ignored, since a link is refused by its kind and not followed.
  bool MakeLink(const std::string& relative, const std::string&) {
    fake.entries[Path(relative)] = FakeOpener::Kind::kLink;
    return true;
  }
  ~FakeTree() { EXPECT_TRUE(fake.open.empty()) << "folders left open"; }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, HeldFoldersSuite, FakeTree);

}  // namespace
}  // namespace zandrel::testing
