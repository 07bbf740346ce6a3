// What the core relies on of every FileSystem: whole sorted listings, kinds, identity, refusals
// and failures that name their action, path and reason.
#include "tests/contract/file_system_contract.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/default_platform.h"
#include "platform/messages.h"

namespace zandrel::testing {
namespace {

// "cannot VERB PATH: " followed by a reason that is not empty.
void ExpectFailure(const Status& status, FsAction action, const std::string& path) {
  // A status carries the failed step, the path and the reason separately. The action names the
  // step and not the call: a copy whose source is missing fails as a read, one whose destination
  // has no folder fails as a write.
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.action(), action);
  EXPECT_EQ(status.path(), path);
  EXPECT_FALSE(status.reason().empty());
  const std::string text = status.ToString();
  EXPECT_EQ(text.rfind("cannot ", 0), 0u) << text;
  // The path, a colon and the reason have to stand together in the text, so the message and the
  // separate fields cannot drift apart.
  EXPECT_NE(text.find(path + ": " + status.reason()), std::string::npos) << text;
}

}  // namespace

// The result becomes part of the test's name, for which GoogleTest accepts only letters, digits
// and underscores, and two parameters must not share a name.
std::string ContractName(const ::testing::TestParamInfo<FileSystemUnderTest>& info) {
  return info.param.name;
}

// Gives each test an empty folder of its own and then builds the file system under test over it.
// real_ stays available beside fs_, so a test can look at the disk without asking the
// implementation it is checking.
void FileSystemContract::SetUp() {
  real_ = DefaultFileSystem();
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int i = 0;; ++i) {
    const std::filesystem::path candidate =
        base /
        ("zandrel-contract-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + std::to_string(i));
    std::error_code error;
    // True only if this call made the folder; one left by another run or held by a parallel one
    // gives false and the next number is tried. With seed 7 the names are zandrel-contract-7-0,
    // zandrel-contract-7-1 and so on.
    if (std::filesystem::create_directory(candidate, error)) {
      root_ = candidate.string();
      break;
    }
    // Creation also fails when the temporary folder cannot be written at all, where no number
    // would ever help; the limit ends that loop. A fatal failure in SetUp keeps the test body from
    // running.
    ASSERT_LT(i, 1000) << "no temporary folder";
  }
  // Comes last because the factory needs both real_ and the finished root_.
  fs_ = GetParam().make(*real_, root_);
}

void FileSystemContract::TearDown() {
  // Dropped before the folder is deleted, because it was built over real_ and root_ and may still
  // hold a root that a failed test did not release.
  fs_.reset();
  std::error_code error;
  // The overload with an error code does not throw, so a leftover that cannot be deleted does not
  // turn a passed test into a failed one.
  std::filesystem::remove_all(root_, error);
}

// Tests write their paths with '/', and this turns each one into the platform's separator. The
// contract compares the path in a failure with this exact string, so both must be spelled alike.
std::string FileSystemContract::At(const std::string& relative) const {
  std::string path = root_;
  path += real_->Rules().separator;
  for (char c : relative) path += c == '/' ? real_->Rules().separator : c;
  return path;
}

// Creates the folders from the outside in, since CreateFolder makes one level at a time. For "a/b"
// it creates "a" on reaching the slash and "a/b" at the end; the loop runs one step past the last
// character for that final part.
void FileSystemContract::PutFolder(const std::string& relative) {
  std::string partial;
  for (std::size_t i = 0; i <= relative.size(); ++i) {
    if (i == relative.size() || relative[i] == '/') {
      const Status made = Layout().CreateFolder(At(partial));
      // A folder that is already there is fine, so several files can be put below the same one.
      // Any other failure stops the helper.
      ASSERT_TRUE(made.ok() || made.code() == FsCode::kExists) << made.ToString();
    }
    if (i < relative.size()) partial += relative[i];
  }
}

// Lays out a source file together with its parent folders. A failed ASSERT returns from this
// helper alone; the calling test goes on, with the failure recorded.
void FileSystemContract::Put(const std::string& relative, const std::string& bytes) {
  if (const std::size_t slash = relative.rfind('/'); slash != std::string::npos) {
    PutFolder(relative.substr(0, slash));
  }
  auto out = Layout().OpenWrite(At(relative), 0644);
  ASSERT_TRUE(out) << out.status().ToString();
  ASSERT_TRUE((*out)->Write(bytes).ok());
  // The file counts as written only once Close succeeds, since buffered bytes may go out as late
  // as that.
  ASSERT_TRUE((*out)->Close().ok());
}

// Reads through the file system under test. An empty optional stands for a failed open or a failed
// read alike, while an empty file gives an empty string; a test that needs the reason calls
// OpenRead itself.
std::optional<std::string> FileSystemContract::Read(const std::string& path) {
  auto in = fs_->OpenRead(path);
  if (!in) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  for (;;) {
    StatusOr<std::size_t> n = (*in)->Read(buffer, sizeof buffer);
    if (!n) return std::nullopt;
    // A read of zero bytes marks the end of the file; a shorter read than asked for does not, so
    // the loop goes on until then.
    if (*n == 0) return bytes;
    bytes.append(buffer, *n);
  }
}

// Returns the first failure of open, write and close, so a caller sees which step refused. When
// the write fails, the output is destroyed without being closed.
Status FileSystemContract::Write(const std::string& path, const std::string& bytes,
                                 unsigned permissions) {
  auto out = fs_->OpenWrite(path, permissions);
  if (!out) return out.status();
  if (Status written = (*out)->Write(bytes); !written.ok()) return written;
  return (*out)->Close();
}

TEST_P(FileSystemContract, ListsAWholeFolderSortedByBytes) {
  // Upper case before lower case, ASCII before every byte above 0x7F.
  for (const char* name : {"b.txt", "B.txt", "a", "\xE3\x82\xA2.txt", "_x", "a.txt", "0"}) {
    Put(name, "x");
  }
  PutFolder("sub");
  auto listed = fs_->ListFolder(root_);
  ASSERT_TRUE(listed) << listed.status().ToString();
  std::vector<std::string> names;
  for (const FolderEntry& entry : *listed) names.push_back(entry.name);
  // The order is by unsigned byte: 0 is 0x30, B 0x42, _ 0x5F and a 0x61, so _x falls between the
  // two cases. The name starting with 0xE3 would come first if bytes were compared as signed. The
  // name "a" precedes "a.txt", being a prefix of it.
  std::vector<std::string> expected{"0",     "B.txt", "_x",  "a",
                                    "a.txt", "b.txt", "sub", "\xE3\x82\xA2.txt"};
  // Where case is ignored, B.txt was written into b.txt, which keeps its first spelling.
  if (GetParam().names_ignore_case) expected.erase(expected.begin() + 1);
  EXPECT_EQ(names, expected);
  for (const FolderEntry& entry : *listed) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(entry.kind, entry.name == "sub" ? EntryKind::kFolder : EntryKind::kFile);
    const auto info = fs_->Query(At(entry.name));
    ASSERT_TRUE(info);
    if (entry.kind == EntryKind::kFile) {
      // The identity in a listing has to agree with the one from Query, so code may compare either
      // with the other. It is checked for files only.
      EXPECT_EQ(entry.id, info->id);
    }
  }
  auto empty = fs_->ListFolder(At("sub"));
  ASSERT_TRUE(empty);
  // A folder with nothing in it is a successful, empty listing, in contrast to the missing folder
  // of the next test.
  EXPECT_TRUE(empty->empty());
}

TEST_P(FileSystemContract, ListingAFolderThatIsNotThereFails) {
  const auto listed = fs_->ListFolder(At("missing"));
  ExpectFailure(listed.status(), FsAction::kList, At("missing"));
  Put("file.txt", "x");
  // A path that exists but is a file must fail as well, instead of giving an empty listing.
  ExpectFailure(fs_->ListFolder(At("file.txt")).status(), FsAction::kList, At("file.txt"));
}

TEST_P(FileSystemContract, KindsAndIdentities) {
  Put("a.txt", "a");
  Put("b.txt", "b");
  PutFolder("folder");
  EXPECT_TRUE(fs_->IsFolder(At("folder")));
  EXPECT_FALSE(fs_->IsFolder(At("a.txt")));
  EXPECT_FALSE(fs_->IsFolder(At("missing")));
  const auto a = fs_->Query(At("a.txt"));
  const auto b = fs_->Query(At("b.txt"));
  const auto folder = fs_->QueryEntry(At("folder"));
  // Checked together before the pointers are used; the lines below dereference all three.
  ASSERT_TRUE(a && b && folder);
  EXPECT_EQ(a->kind, EntryKind::kFile);
  EXPECT_EQ(folder->kind, EntryKind::kFolder);
  EXPECT_NE(a->id, b->id);
  // Asking twice must give the same identity, or comparing identities could not tell one file from
  // two.
  EXPECT_EQ(a->id, fs_->Query(At("a.txt"))->id);
  EXPECT_FALSE(fs_->Query(At("missing")));
  EXPECT_FALSE(fs_->QueryEntry(At("missing")));
  // Same file: by identity when the second exists, by equal paths otherwise.
  EXPECT_TRUE(fs_->SameFile(At("a.txt"), At("a.txt")));
  EXPECT_FALSE(fs_->SameFile(At("a.txt"), At("b.txt")));
  EXPECT_FALSE(fs_->SameFile(At("a.txt"), At("missing")));
  EXPECT_TRUE(fs_->SameFile(At("missing"), At("missing")));
}

TEST_P(FileSystemContract, ReadsOnlyRegularFiles) {
  Put("a.txt", std::string("line 1\r\nline 2\0end", 18));
  EXPECT_EQ(Read(At("a.txt")), std::string("line 1\r\nline 2\0end", 18));
  auto missing = fs_->OpenRead(At("missing.txt"));
  ExpectFailure(missing.status(), FsAction::kRead, At("missing.txt"));
  EXPECT_EQ(missing.status().code(), FsCode::kNotFound);
  // The folder is named like a text file, so the refusal has to come from its kind and not from
  // its name.
  PutFolder("folder.txt");
  auto folder = fs_->OpenRead(At("folder.txt"));
  ExpectFailure(folder.status(), FsAction::kRead, At("folder.txt"));
}

TEST_P(FileSystemContract, WritesCreateOrEmptyAFile) {
  Put("old.txt", "a longer old content");
  // The new content is shorter than the old, so bytes left over from the old file would show in
  // the read below.
  ASSERT_TRUE(Write(At("old.txt"), "new").ok());
  EXPECT_EQ(Read(At("old.txt")), "new");
  // Writing no bytes still creates the file.
  ASSERT_TRUE(Write(At("new.txt"), "").ok());
  EXPECT_EQ(Read(At("new.txt")), "");
  const auto made = fs_->Query(At("new.txt"));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->kind, EntryKind::kFile);
  // Nothing can be written where the folder is missing or a folder stands.
  ExpectFailure(fs_->OpenWrite(At("no/such.txt"), 0644).status(), FsAction::kWrite,
                At("no/such.txt"));
  PutFolder("folder");
  ExpectFailure(fs_->OpenWrite(At("folder"), 0644).status(), FsAction::kWrite, At("folder"));
  EXPECT_TRUE(fs_->IsFolder(At("folder")));
}

// What a new output tells of itself once closed is what a query finds then, whatever was
// buffered or written past the buffer; a replacing one, which a rename put in place, and one
// abandoned tell nothing.
TEST_P(FileSystemContract, AClosedOutputTellsWhatAQueryFinds) {
  Put("old.txt", "the old content");
  // Outputs are opened here below a held root, and the root is released at the end of the test.
  ASSERT_TRUE(fs_->HoldOutputRoot(root_).ok());
  const struct {
    const char* label;
    const char* name;
    std::string bytes;
    unsigned permissions;
    bool abandoned;
    bool tells;  // where the system tells at all
  } kCases[] = {
      {"a new file, empty", "empty.txt", "", 0644, false, true},
      {"a new file, buffered", "small.txt", "a few bytes", 0600, false, true},
      {"a new file past the buffer", "large.txt", std::string(600 << 10, 'x'), 0644, false, true},
      {"a file replaced", "old.txt", "new", 0644, false, false},
      {"a new file abandoned", "gone.txt", "half", 0644, true, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    auto out = fs_->OpenWrite(At(c.name), c.permissions);
    ASSERT_TRUE(out) << out.status().ToString();
    ASSERT_TRUE((*out)->Write(c.bytes).ok());
    // Size and change time are not settled while the output is open, so nothing may be told yet,
    // whatever the row expects later.
    EXPECT_FALSE((*out)->Made());  // nothing before the close
    if (c.abandoned) {
      (*out)->Abandon();
    } else {
      ASSERT_TRUE((*out)->Close().ok());
    }
    const std::optional<PathInfo> made = (*out)->Made();
    // Both conditions are needed: the table says whether this kind of output tells, and the
    // parameter whether the implementation does so at all. For old.txt nothing is expected
    // anywhere.
    EXPECT_EQ(made.has_value(), c.tells && GetParam().tells_made);
    if (!made) continue;
    const std::optional<PathInfo> found = fs_->QueryEntry(At(c.name));
    ASSERT_TRUE(found);
    EXPECT_EQ(made->kind, found->kind);
    EXPECT_EQ(made->id, found->id);
    EXPECT_EQ(made->size, c.bytes.size());
    EXPECT_EQ(made->size, found->size);
    // The change time has to be the final one, taken after the last byte was written, or a later
    // query would make the file look altered since.
    EXPECT_EQ(made->change_time, found->change_time);
    EXPECT_EQ(made->permissions, found->permissions);
  }
  fs_->ReleaseOutputRoots();
}

TEST_P(FileSystemContract, CopiesReplaceTheDestination) {
  Put("source.ico", std::string("\0\1\2ico", 6));
  // Longer than the six bytes copied over it, so a copy that fails to shorten the destination is
  // noticed.
  Put("dest.ico", "an older and longer destination");
  ASSERT_TRUE(fs_->CopyFile(At("source.ico"), At("dest.ico")).ok());
  ASSERT_TRUE(fs_->CopyFile(At("source.ico"), At("fresh.ico")).ok());
  EXPECT_EQ(Read(At("dest.ico")), std::string("\0\1\2ico", 6));
  EXPECT_EQ(Read(At("fresh.ico")), std::string("\0\1\2ico", 6));
  EXPECT_EQ(Read(At("source.ico")), std::string("\0\1\2ico", 6));
}

TEST_P(FileSystemContract, CopiesRefuseWhatTheyMustNotTouch) {
  Put("a.ico", "bytes");
  PutFolder("folder");
  // Emptying the destination first would destroy the source here, so the identity has to be
  // compared before anything is written. The content is read back to show that it was.
  const Status onto_itself = fs_->CopyFile(At("a.ico"), At("a.ico"));
  ExpectFailure(onto_itself, FsAction::kWrite, At("a.ico"));
  EXPECT_EQ(onto_itself.code(), FsCode::kSameFile);
  EXPECT_EQ(Read(At("a.ico")), "bytes");
  const Status from_folder = fs_->CopyFile(At("folder"), At("b.ico"));
  ExpectFailure(from_folder, FsAction::kRead, At("folder"));
  EXPECT_EQ(from_folder.code(), FsCode::kNotRegularFile);
  ExpectFailure(fs_->CopyFile(At("missing.ico"), At("b.ico")), FsAction::kRead, At("missing.ico"));
  // Two copies to b.ico have failed on their source by now; the destination must not have been
  // created by either.
  EXPECT_FALSE(fs_->Query(At("b.ico")));
  ExpectFailure(fs_->CopyFile(At("a.ico"), At("no/b.ico")), FsAction::kWrite, At("no/b.ico"));
}

TEST_P(FileSystemContract, CreatesOneFolderAtATime) {
  ASSERT_TRUE(fs_->CreateFolder(At("new")).ok());
  EXPECT_TRUE(fs_->IsFolder(At("new")));
  PutFolder("kept");
  Put("kept/inside.txt", "x");
  const Status again = fs_->CreateFolder(At("kept"));
  ExpectFailure(again, FsAction::kCreateFolder, At("kept"));
  // This code is what lets a caller treat an existing folder as fine, as PutFolder does. A file in
  // the way gives the same code, so a caller that needs a folder has to ask for the kind as well.
  EXPECT_EQ(again.code(), FsCode::kExists);
  EXPECT_EQ(Read(At("kept/inside.txt")), "x");
  Put("file", "x");
  EXPECT_EQ(fs_->CreateFolder(At("file")).code(), FsCode::kExists);
  ExpectFailure(fs_->CreateFolder(At("no/such")), FsAction::kCreateFolder, At("no/such"));
  // The missing parent is not created on the way; ReplaceWhole behaves differently, as its own
  // test shows.
  EXPECT_FALSE(fs_->IsFolder(At("no")));
}

TEST_P(FileSystemContract, NewFoldersAreNeverMoreOpenThanAsked) {
  if (!GetParam().keeps_permissions) GTEST_SKIP() << "no permission bits here";
  for (const unsigned bits : {0700u, 0750u, 0711u, 0755u}) {
    // The number is written in decimal, so 0700 gives the folder f448; it only has to differ from
    // round to round.
    const std::string folder = At("f" + std::to_string(bits));
    SCOPED_TRACE(folder);
    ASSERT_TRUE(fs_->CreateFolder(folder, bits).ok());
    const auto info = fs_->Query(folder);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, EntryKind::kFolder);
    // Bits that were not asked for must be clear. For 0750, a folder made with 0777 would leave
    // 027 here and fail, while one narrowed to 0700 leaves 0 and passes.
    EXPECT_EQ(info->permissions & ~bits, 0u);  // the umask may narrow them, never widen
    // Without all three bits the owner could not list, fill or enter the new folder.
    EXPECT_EQ(info->permissions & 0700u, 0700u);
  }
}

TEST_P(FileSystemContract, LinksAreMadeAsLinksOrRefusedWhereTheyCannotBe) {
  Put("target.txt", "t");
  // Where links cannot be made the refusal itself is the contract: a write failure, and no entry
  // left under the name.
  if (!fs_->MakesLinks()) {
    ExpectFailure(fs_->CreateLink(At("link"), "target.txt"), FsAction::kWrite, At("link"));
    EXPECT_FALSE(fs_->QueryEntry(At("link")));
    return;
  }
  ASSERT_TRUE(fs_->CreateLink(At("link"), "target.txt").ok());
  // The target need not exist, and its text is kept as given: "missing/../x" must not be shortened
  // to "x".
  ASSERT_TRUE(fs_->CreateLink(At("dangling"), "missing/../x").ok());
  EXPECT_EQ(fs_->ReadLink(At("link")).value(), "target.txt");
  EXPECT_EQ(fs_->ReadLink(At("dangling")).value(), "missing/../x");
  const auto entry = fs_->QueryEntry(At("link"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->kind, EntryKind::kOther);
  // An existing link is not replaced, and its old target is read back below to prove it.
  const Status again = fs_->CreateLink(At("link"), "other");
  ExpectFailure(again, FsAction::kWrite, At("link"));
  EXPECT_EQ(again.code(), FsCode::kExists);
  EXPECT_EQ(fs_->ReadLink(At("link")).value(), "target.txt");
  ExpectFailure(fs_->ReadLink(At("target.txt")).status(), FsAction::kRead, At("target.txt"));
  ExpectFailure(fs_->CreateLink(At("no/such"), "x"), FsAction::kWrite, At("no/such"));
  // Removed as a link: what it leads to stays.
  EXPECT_TRUE(fs_->Remove(At("link")).ok());
  EXPECT_FALSE(fs_->QueryEntry(At("link")));
  EXPECT_EQ(Read(At("target.txt")), "t");
}

TEST_P(FileSystemContract, LinksAreNeverMadeThroughALinkOnTheWay) {
  if (!GetParam().make_symlink || !fs_->MakesLinks()) GTEST_SKIP() << "no symbolic links here";
  PutFolder("folder");
  ASSERT_TRUE(GetParam().make_symlink(At("folder"), At("to-folder")));
  // The rule is tested below a held root, so the root has to be held before the link is attempted.
  ASSERT_TRUE(fs_->HoldOutputRoot(root_).ok());
  EXPECT_FALSE(fs_->CreateLink(At("to-folder/link"), "x").ok());
  fs_->ReleaseOutputRoots();
  // Asked of real_ and by the folder's own path, so the answer shows the disk itself and does not
  // depend on how fs_ treats the link.
  EXPECT_FALSE(real_->QueryEntry(At("folder/link")));
}

TEST_P(FileSystemContract, SourcesBelowAHeldSourceRootAreNeverReadThroughALink) {
  if (!GetParam().holds_sources || !GetParam().make_symlink) GTEST_SKIP() << "no links held off";
  Put("src/a.txt", "a");
  Put("outside.txt", "secret");
  Put("outside/b.txt", "b");
  ASSERT_TRUE(GetParam().make_symlink(At("outside.txt"), At("src/to-file")));
  ASSERT_TRUE(GetParam().make_symlink(At("outside"), At("src/to-folder")));
  ASSERT_TRUE(fs_->HoldSourceRoot(At("src")).ok());
  EXPECT_EQ(Read(At("src/a.txt")), "a");
  const auto listed = fs_->ListFolder(At("src"));
  ASSERT_TRUE(listed);
  // a.txt and both links: links are still listed below a held root, they are just not followed.
  EXPECT_EQ(listed->size(), 3u);
  // The first path has the link as its last part, the second has it on the way to an ordinary
  // file; both must be refused.
  for (const char* link : {"src/to-file", "src/to-folder/b.txt"}) {
    SCOPED_TRACE(link);
    const auto opened = fs_->OpenRead(At(link));
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.status().action(), FsAction::kRead);
    EXPECT_FALSE(fs_->CopyFile(At(link), At("copy.txt")).ok());
  }
  // The refused copies must not leave even an empty destination.
  EXPECT_FALSE(real_->QueryEntry(At("copy.txt")));
  ExpectFailure(fs_->ListFolder(At("src/to-folder")).status(), FsAction::kList,
                At("src/to-folder"));
  const auto queried = fs_->Query(At("src/to-file"));
  ASSERT_TRUE(queried);
  // Below a held source root Query describes the link and not the file behind it, which would
  // otherwise let a caller take the link for a regular source.
  EXPECT_EQ(queried->kind, EntryKind::kOther);
  if (fs_->MakesLinks()) {
    EXPECT_EQ(fs_->ReadLink(At("src/to-file")).value(), At("outside.txt"));
  }
  // Until this call the root stays held.
  fs_->ReleaseSourceRoots();
  EXPECT_EQ(Read(At("src/to-file")), "secret");  // let go: a read by path follows it again
}

TEST_P(FileSystemContract, RemovesFiles) {
  Put("a.txt", "x");
  ASSERT_TRUE(fs_->Remove(At("a.txt")).ok());
  EXPECT_FALSE(fs_->Query(At("a.txt")));
  // Removing what is already gone is a failure, so a caller cannot mistake it for a removal that
  // did something.
  ExpectFailure(fs_->Remove(At("a.txt")), FsAction::kRemove, At("a.txt"));
}

TEST_P(FileSystemContract, RemovesEmptyFoldersOnly) {
  ASSERT_TRUE(fs_->CreateFolder(At("empty")).ok());
  ASSERT_TRUE(fs_->RemoveFolder(At("empty")).ok());
  EXPECT_FALSE(fs_->IsFolder(At("empty")));
  // Reported with the same action as for files, kRemove.
  ExpectFailure(fs_->RemoveFolder(At("empty")), FsAction::kRemove, At("empty"));
}

TEST_P(FileSystemContract, NewFilesTakeTheirPermissions) {
  if (!GetParam().keeps_permissions) GTEST_SKIP() << "no permission bits here";
  // The file is new in the first round only; 0640 and 0755 are asked for while p.sh exists and
  // must take effect all the same.
  for (unsigned permissions : {0600u, 0640u, 0755u}) {
    SCOPED_TRACE(permissions);
    ASSERT_TRUE(Write(At("p.sh"), "x", permissions).ok());
    auto in = fs_->OpenRead(At("p.sh"));
    ASSERT_TRUE(in);
    // Compared for equality, while the test for folders lets the umask take bits away.
    EXPECT_EQ((*in)->Permissions(), permissions);
  }
}

TEST_P(FileSystemContract, LinksToFilesCountAsFilesAndLinksToFoldersAreLeftAlone) {
  if (!GetParam().make_symlink) GTEST_SKIP() << "no symbolic links here";
  Put("target.txt", "t");
  PutFolder("folder");
  ASSERT_TRUE(GetParam().make_symlink(At("target.txt"), At("to-file")));
  ASSERT_TRUE(GetParam().make_symlink(At("folder"), At("to-folder")));
  ASSERT_TRUE(GetParam().make_symlink(At("missing"), At("dangling")));
  auto listed = fs_->ListFolder(root_);
  ASSERT_TRUE(listed);
  const auto target = fs_->Query(At("target.txt"));
  ASSERT_TRUE(target);
  for (const FolderEntry& entry : *listed) {
    SCOPED_TRACE(entry.name);
    if (entry.name == "to-file") {
      EXPECT_EQ(entry.kind, EntryKind::kFile);
      // The listing gives a link to a file the identity of its target, so a link and its target
      // can be recognised as one file.
      EXPECT_EQ(entry.id, target->id);
    } else if (entry.name == "to-folder" || entry.name == "dangling") {
      EXPECT_EQ(entry.kind, EntryKind::kOther);
    }
  }
  EXPECT_EQ(Read(At("to-file")), "t");
  EXPECT_TRUE(fs_->SameFile(At("target.txt"), At("to-file")));
  // QueryEntry describes the link itself, so it differs on purpose from the listing, which calls
  // the same entry a file.
  EXPECT_EQ(fs_->QueryEntry(At("to-file"))->kind, EntryKind::kOther);
  // Both paths lead to the same file, yet the code is kNotRegularFile and not kSameFile: a
  // destination that is a link is refused for its kind.
  EXPECT_EQ(fs_->CopyFile(At("target.txt"), At("to-file")).code(), FsCode::kNotRegularFile);
  EXPECT_EQ(Read(At("target.txt")), "t");
}

TEST_P(FileSystemContract, OutputsNeverGoThroughLinks) {
  if (!GetParam().make_symlink) GTEST_SKIP() << "no symbolic links here";
  Put("target.txt", "t");
  Put("source.txt", "s");
  PutFolder("folder");
  ASSERT_TRUE(GetParam().make_symlink(At("target.txt"), At("to-file")));
  ASSERT_TRUE(GetParam().make_symlink(At("missing.txt"), At("dangling")));
  ASSERT_TRUE(GetParam().make_symlink(At("folder"), At("to-folder")));
  ASSERT_TRUE(fs_->HoldOutputRoot(root_).ok());
  // A link to an existing file, a link to nothing and a link to a folder on the way. The second
  // matters because an ordinary create would follow it and make missing.txt.
  for (const char* link : {"to-file", "dangling", "to-folder/new.txt"}) {
    SCOPED_TRACE(link);
    const Status written = Write(At(link), "written");
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(written.action(), FsAction::kWrite);
    EXPECT_FALSE(fs_->CopyFile(At("source.txt"), At(link)).ok());
    EXPECT_FALSE(fs_->CreateFolder(At(std::string(link) + "/sub")).ok());
  }
  EXPECT_EQ(Read(At("target.txt")), "t");
  // Asked of real_, so that a file created behind one of the links cannot be hidden by the way fs_
  // looks at them.
  EXPECT_FALSE(real_->QueryEntry(At("missing.txt")));
  EXPECT_FALSE(real_->QueryEntry(At("folder/new.txt")));
  EXPECT_FALSE(real_->QueryEntry(At("folder/sub")));
  // Below a held root, a link on the way is not followed by a query either.
  EXPECT_FALSE(fs_->QueryEntry(At("to-folder/anything")));
  fs_->ReleaseOutputRoots();
}

TEST_P(FileSystemContract, AnExistingFileIsReplacedWholeOrNotAtAll) {
  Put("old.txt", "the old content");
  ASSERT_TRUE(fs_->HoldOutputRoot(root_).ok());
  {
    auto out = fs_->OpenWrite(At("old.txt"), 0644);
    ASSERT_TRUE(out) << out.status().ToString();
    // Whether an output replaces a file is known as soon as it is opened, before any byte is
    // written.
    EXPECT_TRUE((*out)->Replaces());
    ASSERT_TRUE((*out)->Write("half").ok());
    (*out)->Abandon();
  }
  // Half of the new content was written and given up; the old file must be complete, so the bytes
  // cannot have gone into it directly.
  EXPECT_EQ(Read(At("old.txt")), "the old content");
  ASSERT_TRUE(Write(At("old.txt"), "new").ok());
  EXPECT_EQ(Read(At("old.txt")), "new");
  {
    auto fresh = fs_->OpenWrite(At("new.txt"), 0644);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE((*fresh)->Replaces());
    ASSERT_TRUE((*fresh)->Close().ok());
  }
  // No temporary is left beside them.
  const auto listed = Layout().ListFolder(root_);
  ASSERT_TRUE(listed);
  for (const FolderEntry& entry : *listed) {
    EXPECT_TRUE(entry.name == "old.txt" || entry.name == "new.txt") << entry.name;
  }
  fs_->ReleaseOutputRoots();
}

TEST_P(FileSystemContract, ReplacesAndReadsWholeFiles) {
  Put("old.txt", "the old content");
  ASSERT_TRUE(fs_->ReplaceWhole(At("old.txt"), "new").ok());
  EXPECT_EQ(fs_->ReadWhole(At("old.txt")).value(), "new");
  ASSERT_TRUE(fs_->ReplaceWhole(At("new.txt"), "fresh").ok());
  EXPECT_EQ(fs_->ReadWhole(At("new.txt")).value(), "fresh");
  // The folders on the way are made.
  ASSERT_TRUE(fs_->ReplaceWhole(At("made/below/file.ini"), "x").ok());
  EXPECT_TRUE(fs_->IsFolder(At("made/below")));
  EXPECT_EQ(fs_->Query(At("made/below/file.ini"))->kind, EntryKind::kFile);
  PutFolder("folder");
  EXPECT_EQ(fs_->ReplaceWhole(At("folder"), "x").action(), FsAction::kWrite);
  EXPECT_TRUE(fs_->IsFolder(At("folder")));

  const struct {
    const char* name;
    std::string path;
    std::size_t limit;
    FsCode code;
  } kReads[] = {
      {"within the limit", At("old.txt"), 3, FsCode::kOk},
      {"over the limit", At("old.txt"), 2, FsCode::kSystem},
      {"missing", At("missing.txt"), 100, FsCode::kNotFound},
      {"a folder", At("folder"), 100, FsCode::kNotRegularFile},
  };
  for (const auto& c : kReads) {
    SCOPED_TRACE(c.name);
    const StatusOr<std::string> read = fs_->ReadWhole(c.path, c.limit);
    EXPECT_EQ(read.status().code(), c.code);
    // Only for the failing rows, as ExpectFailure requires a status that is not ok.
    if (c.code != FsCode::kOk) ExpectFailure(read.status(), FsAction::kRead, c.path);
  }
}

TEST_P(FileSystemContract, AWholeReplacementKeepsThePermissionBits) {
  if (!GetParam().keeps_permissions) GTEST_SKIP() << "no permission bits here";
  ASSERT_TRUE(Write(At("p.sh"), "x", 0750).ok());
  ASSERT_TRUE(fs_->ReplaceWhole(At("p.sh"), "y").ok());
  ASSERT_TRUE(fs_->ReplaceWhole(At("new.txt"), "z").ok());
  // An existing file keeps its 0750 although ReplaceWhole is given no permissions; a new one is
  // readable and writable by its owner alone.
  for (const auto& [name, permissions] : {std::pair{"p.sh", 0750u}, std::pair{"new.txt", 0600u}}) {
    SCOPED_TRACE(name);
    auto in = fs_->OpenRead(At(name));
    ASSERT_TRUE(in);
    EXPECT_EQ((*in)->Permissions(), permissions);
  }
}

TEST_P(FileSystemContract, RangesAreWrittenInOrderAsEachWriteWould) {
  // Each write: one range by Write (a single range) or several by WriteRanges.
  struct Step {
    std::vector<std::string> ranges;
    // True sends all ranges in one WriteRanges call, false sends the first range by Write.
    bool gathered;
  };
  // One mebibyte.
  const std::string block(1 << 20, 'b');
  // A thousand ranges of a thousand bytes, one million in all. Neighbours have different letters,
  // so ranges that are swapped, dropped or repeated at a boundary show up in the result.
  const std::vector<std::string> many = [] {
    std::vector<std::string> ranges;
    for (int i = 0; i < 1000; ++i)
      ranges.push_back(std::string(1000, static_cast<char>('a' + i % 26)));
    return ranges;
  }();
  struct Case {
    const char* label;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"small ranges after a small write",
       {{{"head "}, false}, {{"one ", "", "two ", "three"}, true}}},
      {"more ranges than one call takes", {{many, true}, {{"tail"}, false}}},
      {"empty ranges and none at all",
       {{{}, true}, {{"", block, "", "", "x"}, true}, {{""}, true}}},
      {"a large range after buffered bytes",
       {{{"buffered "}, false}, {{"a", block, "z"}, true}, {{"after"}, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto out = fs_->OpenWrite(At("new.txt"), 0644);
    ASSERT_TRUE(out) << out.status().ToString();
    std::string expected;
    for (const Step& step : c.steps) {
      // The views point into the strings of the step, which outlive the call.
      std::vector<std::string_view> ranges(step.ranges.begin(), step.ranges.end());
      // The expected content is the plain joining of all ranges in order, whichever way they are
      // sent; empty ranges add nothing.
      for (const std::string& range : step.ranges) expected += range;
      if (step.gathered) {
        ASSERT_TRUE((*out)->WriteRanges(ranges).ok());
      } else {
        // A step that is not gathered must hold at least one range, or at() throws.
        ASSERT_TRUE((*out)->Write(ranges.at(0)).ok());
      }
    }
    ASSERT_TRUE((*out)->Close().ok());
    const std::optional<std::string> read = Read(At("new.txt"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), expected.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print a megabyte of content; the
    // size checked before it gives the first hint.
    EXPECT_TRUE(*read == expected);
  }
}

TEST_P(FileSystemContract, AViewInPlaceShowsTheFileAndTellsWhenItChanged) {
  std::string bytes;
  // The values repeat after 251 bytes, a prime, so no two pages start at the same point of the
  // pattern and a page shown in the wrong place is noticed.
  for (int i = 0; i < 20000; ++i) bytes += static_cast<char>(i * 7 % 251);  // a few pages, \0 too
  Put("empty.bin", "");
  {
    auto in = fs_->OpenRead(At("empty.bin"));
    ASSERT_TRUE(in);
    const std::unique_ptr<MappedFile> view = (*in)->Map();
    // Map may return null where viewing in place is not possible; an empty file that does give a
    // view must show no bytes.
    if (view) {
      EXPECT_TRUE(view->Bytes().empty());
    }
  }
  const struct {
    const char* name;
    std::string rewritten;
  } kChanges[] = {
      {"cut short", "other bytes"},
      {"grown", bytes + "more"},
  };
  for (const auto& c : kChanges) {
    SCOPED_TRACE(c.name);
    // Restores the full content, since the round before may have rewritten the file.
    Put("mapped.bin", bytes);
    std::unique_ptr<MappedFile> view;
    {
      auto in = fs_->OpenRead(At("mapped.bin"));
      ASSERT_TRUE(in) << in.status().ToString();
      view = (*in)->Map();
    }
    if (!view) GTEST_SKIP() << "no views in place here";
    // The view outlives its file.
    EXPECT_EQ(view->Bytes().size(), bytes.size());
    EXPECT_TRUE(view->Bytes() == bytes);
    EXPECT_TRUE(view->Check().ok()) << view->Check().ToString();
    // Releasing a range gives up nothing the caller can see: the same bytes must still be readable
    // afterwards.
    view->Release(0, bytes.size());
    EXPECT_TRUE(view->Bytes() == bytes);
    if (!GetParam().rewrite_in_place) continue;
    ASSERT_TRUE(GetParam().rewrite_in_place(*fs_, At("mapped.bin"), c.rewritten));
    // After the rewrite only Check is called. Touching Bytes() could reach past the new end of a
    // shortened file, which on POSIX systems can raise a bus error.
    const Status checked = view->Check();
    ExpectFailure(checked, FsAction::kRead, At("mapped.bin"));
    EXPECT_EQ(checked.reason(), platform_text::kChangedWhileRead);
  }
}

// A file read to its end tells, once read, whether it was cut short or grew meanwhile.
TEST_P(FileSystemContract, AFileReadWhileItChangesFailsItsCheck) {
  const std::string bytes(40000, 'b');
  {
    Put("read.bin", bytes);
    auto in = fs_->OpenRead(At("read.bin"));
    ASSERT_TRUE(in) << in.status().ToString();
    std::string got;
    std::vector<char> buffer(4096);
    StatusOr<std::size_t> read = std::size_t{0};
    // Stops at the end of the file and on a failed read alike, which is why the status is asserted
    // after the loop. The 40000 bytes take at least ten reads of up to 4096.
    while ((read = (*in)->Read(buffer.data(), buffer.size())) && *read > 0) {
      got.append(buffer.data(), *read);
    }
    ASSERT_TRUE(read.ok()) << read.status().ToString();
    EXPECT_TRUE(got == bytes);
    EXPECT_TRUE((*in)->Check().ok()) << (*in)->Check().ToString();
  }
  if (!GetParam().rewrite_in_place) GTEST_SKIP() << "no rewrite behind its back here";
  const struct {
    const char* name;
    std::string rewritten;
  } kChanges[] = {
      {"cut short", "other bytes"},
      {"grown", bytes + "more"},
  };
  for (const auto& c : kChanges) {
    SCOPED_TRACE(c.name);
    Put("read.bin", bytes);
    auto in = fs_->OpenRead(At("read.bin"));
    ASSERT_TRUE(in) << in.status().ToString();
    std::vector<char> buffer(4096);
    // One block is read before the change, so the file is altered in the middle of the reading.
    // The shortened file has 11 bytes, fewer than the block already taken.
    ASSERT_TRUE((*in)->Read(buffer.data(), buffer.size()).ok());
    ASSERT_TRUE(GetParam().rewrite_in_place(*fs_, At("read.bin"), c.rewritten));
    StatusOr<std::size_t> read = std::size_t{0};
    while ((read = (*in)->Read(buffer.data(), buffer.size())) && *read > 0) {
    }
    // The reads themselves succeed although the file changed; it is Check, called after the last
    // read, that reports it. Code that skips Check would take the mixed content for the whole
    // file.
    ASSERT_TRUE(read.ok()) << read.status().ToString();
    const Status checked = (*in)->Check();
    ExpectFailure(checked, FsAction::kRead, At("read.bin"));
    EXPECT_EQ(checked.reason(), platform_text::kChangedWhileRead);
  }
}

}  // namespace zandrel::testing
