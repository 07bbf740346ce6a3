// The removal of what a stopped batch created, run as a drop is: off the user-interface thread,
// its count reaching the window there, and stopped before its next entry.
#include "ui/removal_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/default_platform.h"
#include "tests/support/temp_dir.h"
#include "ui/busy_text.h"
#include "ui/tests/fake_backend.h"
#include "ui/tests/held_removal.h"

namespace zandrel::ui {
namespace {

using zandrel::testing::TempDir;
using zandrel::testing::WriteFile;

// With both durations at zero no count is held back, so "2/6" can be expected as soon as the test
// runs the posted calls, whatever the machine's speed.
constexpr BusyPace kBusyAtOnce{std::chrono::steady_clock::duration::zero(),
                               std::chrono::steady_clock::duration::zero()};

// Keeps a reference to the backend to ask, inside both callbacks, which thread is calling. The
// backend must therefore outlive this window.
class RecordingRemovalWindow final : public RemovalWindow {
 public:
  explicit RecordingRemovalWindow(shell::Backend& backend) : backend_(backend) {}
  void ShowRemovalBusy(int done, int total) override {
    // A call from the wrong thread is counted here and checked at the end of the round, where 0 is
    // expected.
    off_ui_thread += backend_.OnUiThread() ? 0 : 1;
    busy.push_back(std::to_string(done) + "/" + std::to_string(total));
  }
  void RemovalEnded(const std::vector<RemovalStep>& ended, int of) override {
    off_ui_thread += backend_.OnUiThread() ? 0 : 1;
    // The steps are copied so that the test can read them after the callback has returned.
    steps = ended;
    total = of;
    ++ends;
  }
  std::vector<std::string> busy;
  std::vector<RemovalStep> steps;
  int total = 0, ends = 0, off_ui_thread = 0;

 private:
  shell::Backend& backend_;
};

// A folder and `files` files in it, as a batch records what it created.
std::vector<CreatedEntry> MakeCreated(FileSystem& fs, const std::string& folder, int files) {
  // Accepts a folder that is already there, which the second round needs: the stopped round leaves
  // R with f0 and f1 in it.
  std::filesystem::create_directories(folder);
  std::vector<CreatedEntry> created;
  const auto add = [&](const std::string& path, bool is_folder) {
    const auto info = fs.QueryEntry(path);
    // A path that cannot be queried is left out without a message; the caller's check on the
    // number of entries catches that.
    if (info) created.push_back({path, is_folder, info->id, info->size, info->change_time});
  };
  // The folder is recorded before its files, so a removal that runs from the newest entry back
  // finds it empty when it gets there.
  add(folder, true);
  for (int i = 0; i < files; ++i) {
    WriteFile(folder + "/f" + std::to_string(i), "x");
    add(folder + "/f" + std::to_string(i), false);
  }
  return created;
}

TEST(RemovalSession, RunsOffTheWindowsThreadAndStopsBeforeItsNextEntry) {
  TempDir dir;
  std::unique_ptr<FileSystem> fs = DefaultFileSystem();
  const std::string folder = dir / "R";
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stopped" : "let run");
    const std::vector<CreatedEntry> entries = MakeCreated(*fs, folder, 5);
    ASSERT_EQ(entries.size(), 6u);
    testing::FakeBackend backend;
    RecordingRemovalWindow window(backend);
    testing::HeldRemoval held(*fs, 3);
    // Declared last and so destroyed first, while the backend, the window and the held removal it
    // was given still exist.
    RemovalSession session(backend, window, kBusyAtOnce);
    ASSERT_TRUE(session.Start(held, entries));
    // The third removal waits: the window's thread is free meanwhile and shows the count.
    held.WaitUntilHeld();
    EXPECT_TRUE(session.running());
    EXPECT_FALSE(session.Start(held, entries)) << "one removal at a time";
    backend.RunPosted();
    // Two of the six entries are gone when the third waits, and the window gets that count alone,
    // with no "1/6" before it.
    EXPECT_EQ(window.busy, std::vector<std::string>{"2/6"});
    EXPECT_EQ(window.ends, 0);
    // Stop has to come before LetGo, or the worker could start on the fourth entry before it is
    // told to stop.
    if (stop) session.Stop();
    held.LetGo();
    backend.RunUntilIdle();
    EXPECT_FALSE(session.running());
    EXPECT_EQ(window.ends, 1);
    EXPECT_EQ(window.total, 6);
    EXPECT_EQ(window.off_ui_thread, 0);
    if (stop) {
      // The entry in hand is finished; the older ones stay.
      EXPECT_EQ(window.steps.size(), 3u);
      // The entries are R, f0 to f4, taken from the end: f4, f3 and f2 go, while f1, f0 and R
      // stay.
      EXPECT_TRUE(std::filesystem::exists(folder + "/f1"));
      EXPECT_FALSE(std::filesystem::exists(folder + "/f2"));
    } else {
      EXPECT_EQ(window.steps.size(), 6u);
      EXPECT_FALSE(std::filesystem::exists(folder));
    }
    for (const RemovalStep& step : window.steps) EXPECT_EQ(step.result, RemovalResult::kRemoved);
  }
}

TEST(BusyText, ShowsDoneOfTotalWithAPercentage) {
  // Percentages round down: 3 of 8 is 37.5 and shows 37, 1 of 3 shows 33. With a total of zero the
  // first number stands alone, without a percentage.
  const struct {
    const char* label;
    std::string text, expected;
  } cases[] = {
      {"files dropped", BusyText({7, 0, 0, false}), " 処理中: 7 "},
      {"a batch still listing", BusyText({5, 3, 8, false}),
       " 処理中: ファイル 3 / 8 以上 (37%、集計中) "},
      {"a batch with every folder listed", BusyText({50, 40, 40, true}),
       " 処理中: ファイル 40 / 40 (100%) "},
      {"a removal", RemovalBusyText(1, 3), " 削除中: 1 / 3 (33%) "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.text, c.expected);
  }
}

}  // namespace
}  // namespace zandrel::ui
