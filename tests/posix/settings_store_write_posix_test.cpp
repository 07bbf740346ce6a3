// Writing a settings file through the POSIX store: permission bits, links and an atomic
// replacement that loses nothing when a write fails.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/default_platform.h"
#include "platform/ini_settings_store.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::NamesIn;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The mask keeps the permission, set-id and sticky bits and drops the file type. A failed stat
// gives 0, which matches none of the modes expected here. Links are followed.
unsigned ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(SettingsStoreWriteTest, NewFoldersAndFileAreTheUsersOnly) {
  TempDir dir;
  const std::string path = dir / "cfg/zandrel/Zandrel.ini";
  IniSettingsStore store(DefaultFileSystem(), path);
  ASSERT_TRUE(store.WriteString("Rename", "from", "MyApp"));
  ASSERT_TRUE(store.Flush());
  // Both folders are missing at first, so each one the store makes on the way has to be private,
  // not just the last.
  EXPECT_EQ(ModeOf(dir / "cfg"), 0700u);
  EXPECT_EQ(ModeOf(dir / "cfg/zandrel"), 0700u);
  EXPECT_EQ(ModeOf(path), 0600u);
}

TEST(SettingsStoreWriteTest, ReplacingKeepsModeAndLeavesAnUnchangedFileAlone) {
  TempDir dir;
  const std::string path = dir / "Zandrel.ini";
  WriteFile(path, "[Files]\ntxt = 3\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  struct stat before, after;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  {
    IniSettingsStore store(DefaultFileSystem(), path);
    // The file already holds this value, written as "txt = 3" with spaces. Equal values must count
    // as no change, or the line would be rewritten for its spelling alone.
    ASSERT_TRUE(store.WriteInt("Files", "txt", 3));
    ASSERT_TRUE(store.Flush());
  }
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // nothing to change: not replaced at all
  {
    IniSettingsStore store(DefaultFileSystem(), path);
    ASSERT_TRUE(store.WriteInt("Files", "txt", 1));
    ASSERT_TRUE(store.Flush());
  }
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // A new inode shows that another file took the name, instead of the old one being written in
  // place. That file must be given the old mode: 0640, not the 0600 of a newly made one.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  // Only the changed line is written anew, with "\r\n"; the section line keeps its bare "\n".
  EXPECT_EQ(ReadFile(path), "[Files]\ntxt=1\r\n");
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"Zandrel.ini"});
}

TEST(SettingsStoreWriteTest, LinkedFileIsReplacedBehindTheLink) {
  TempDir dir;
  const std::string target = dir / "dotfiles/Zandrel.ini";
  const std::string link = dir / "config/Zandrel.ini";
  WriteFile(target, "[Files]\r\ntxt=3\r\n");
  WriteFile(dir / "config/keep", "");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  IniSettingsStore store(DefaultFileSystem(), link);
  ASSERT_TRUE(store.WriteInt("Files", "txt", 1));
  ASSERT_TRUE(store.Flush());
  struct stat st;
  // lstat looks at the link itself, where stat would follow it. A replacement renamed onto the
  // link's own path would leave a regular file here and the target unchanged.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(target), "[Files]\r\ntxt=1\r\n");
  EXPECT_EQ(NamesIn(dir / "dotfiles"), std::vector<std::string>{"Zandrel.ini"});
}

// Limits the size of files this process writes (root included) while it lives; a write past the
// limit fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit is lowered, so no write can meet the limit while
  // SIGXFSZ still ends the process.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &saved_action_);
    rlimit limited = saved_;
    // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
    // limit again without privileges.
    limited.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::sigaction(SIGXFSZ, &saved_action_, nullptr);
  }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  struct sigaction saved_action_ = {};
  bool ok_ = false;
};

TEST(SettingsStoreWriteTest, FailedReplacementLosesNothing) {
  TempDir dir;
  const std::string path = dir / "Zandrel.ini";
  const std::string original = "[Rename]\r\nfrom=MyApp\r\n; kept\r\n[Files]\r\ntxt=3\r\n";
  WriteFile(path, original);
  IniSettingsStore store(DefaultFileSystem(), path);
  // The value alone is 8192 bytes, twice the limit below, so the new file cannot be written whole.
  // The store only gathers it here; the file is touched by Flush.
  ASSERT_TRUE(store.WriteString("Rename", "from", std::string(8192, 'x')));
  {
    // Kept to this block so that the limit is lifted before the second Flush.
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.ok());
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(store.flush_status().reason(), std::strerror(EFBIG));
  }
  EXPECT_EQ(ReadFile(path), original);
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"Zandrel.ini"});
  // The write is still gathered: once the file can be written, it goes through.
  ASSERT_TRUE(store.Flush());
  // A new store reads the value back from the file, not from what the first one still holds in
  // memory.
  EXPECT_EQ(IniSettingsStore(DefaultFileSystem(), path).GetString("Rename", "from", ""),
            std::string(8192, 'x'));
  EXPECT_NE(ReadFile(path).find("; kept\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zandrel
