// The window's drop session over a backend without windows: what reaches the window, on which
// thread and in which order, and what the drop hears back.
#include "ui/drop_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "drop/messages.h"
#include "engine/format_text.h"
#include "engine/messages.h"
#include "platform/default_platform.h"
#include "platform/system_text.h"
#include "tests/support/expected_log.h"
#include "tests/support/recording_host.h"
#include "tests/support/temp_dir.h"
#include "ui/failure_text.h"
#include "ui/messages.h"
#include "ui/tests/fake_backend.h"

namespace zandrel::ui {
namespace {

using zandrel::testing::ExpectedLog;
using zandrel::testing::ReadFile;
using zandrel::testing::TempDir;
using zandrel::testing::WriteFile;

// Times far longer than a test can take, so no busy event disturbs an exact list of events.
constexpr BusyPace kNoBusy{std::chrono::hours(24), std::chrono::hours(24)};
// Zero times make the busy count due from the start, so a test need not wait for it.
constexpr BusyPace kBusyAtOnce{std::chrono::steady_clock::duration::zero(),
                               std::chrono::steady_clock::duration::zero()};

// A window that writes down every call of the session, in order, as one line each.
class RecordingWindow final : public DropWindow {
 public:
  explicit RecordingWindow(shell::Backend& backend) : backend_(backend) {}

  // Hands out whatever `from` and `to` hold at that moment, so a test changes them before it calls
  // Drop.
  void ReadNames(std::string& from_field, std::string& to_field) override {
    Heard("names");
    from_field = from;
    to_field = to;
  }
  void BeginLog() override { Heard("begin"); }
  // Text may come in several pieces, split around a question. `log` joins them, so a test can
  // compare the whole without caring where it was cut.
  void ShowLog(std::string_view text) override {
    Heard("log " + std::string(text));
    log += text;
  }
  // "busy CREATED", then for a folder batch ", files DONE/LISTED", "+" while the total may grow.
  void ShowBusy(const BatchProgress& p) override {
    std::string event = "busy " + std::to_string(p.created);
    // A batch with no listed files gives just "busy 4"; a finished folder listing gives "busy 4,
    // files 2/2".
    if (p.files_listed > 0) {
      event += ", files " + std::to_string(p.files_done) + "/" + std::to_string(p.files_listed) +
               (p.listing_complete ? "" : "+");
    }
    Heard(std::move(event));
  }
  void ShowNotice(std::string_view text) override {
    Heard("notice " + std::string(text));
    // Runs after the event is written down and before the call returns, so the drop is still
    // waiting for the window at that point.
    if (while_asked) while_asked();
  }
  int AskVariant(std::string_view question) override {
    Heard("variant");
    questions.emplace_back(question);
    if (while_asked) while_asked();
    // With answers = {6} the first question gets 6 and a second one gets 2, which abandons the
    // drop. A question the test did not plan for thus cannot go on converting.
    const int answer = answers.empty() ? 2 : answers.front();
    if (!answers.empty()) answers.pop_front();
    return answer;
  }
  bool AskMirrorOverwrite(const std::string& folder) override {
    Heard("mirror " + folder);
    return overwrite;
  }
  bool AskOutputsOverwrite(const std::string& first, int count) override {
    Heard("outputs " + first + " " + std::to_string(count));
    return overwrite;
  }
  void DropEnded(const DropReport& ended) override {
    Heard("ended");
    report = ended;
  }

  std::string from = "MyApp", to = "NewTool";
  std::deque<int> answers;            // to the variant questions, in order; then ｷｬﾝｾﾙ
  bool overwrite = false;             // the answer about an existing mirror
  std::function<void()> while_asked;  // runs while a notice or a question is open
  std::vector<std::string> events;
  std::vector<std::string> questions;  // the variant questions' texts, in order
  std::string log;                     // every text ShowLog gave
  std::optional<DropReport> report;
  int off_ui_thread = 0;  // calls that came on another thread

 private:
  // Every call of the session passes through here. A call on a wrong thread is counted rather than
  // reported on the spot; the fixture's Drop checks the count once the drop is over.
  void Heard(std::string event) {
    if (!backend_.OnUiThread()) ++off_ui_thread;
    events.push_back(std::move(event));
  }
  shell::Backend& backend_;
};

// Joins a real file system in a temporary directory with a fake backend and the recording window.
// The window lives through all drops of a test, so its events, log and answers carry over unless
// the test resets them, while each Drop gets a new session.
class DropSessionTest : public ::testing::Test {
 protected:
  DropSessionTest() : fs_(DefaultFileSystem()) { SetDefaultFileTypes(table_); }

  // Starts a drop of `paths` with `pace`; serves its blocking calls while it runs, then runs what
  // it posted, in order.
  void Drop(std::vector<std::string> paths, BusyPace pace = kNoBusy, DropOptions options = {}) {
    // The session is held in a member so that a while_asked callback can reach it through session_
    // during the drop.
    session_ = std::make_unique<DropSession>(backend_, window, pace);
    snapshot_ = TakeSnapshot(table_);
    // A failed ASSERT returns from Drop only; the calling test goes on after it.
    ASSERT_TRUE(session_->Start(*fs_, snapshot_, std::move(options), std::move(paths)));
    // Posted work waits until the drop is idle. That makes the events repeatable: log lines and
    // busy counts that were only posted gather up and show together in RunPosted, however fast the
    // drop's thread ran.
    backend_.ServeCallsUntilIdle();
    backend_.RunPosted();
    EXPECT_FALSE(session_->running());
    EXPECT_EQ(window.off_ui_thread, 0);
  }

  // The log and what the drop reported, for `paths` dropped on a recording host.
  struct Reference {
    std::string log;
    std::unique_ptr<zandrel::testing::RecordingHost> host;
  };
  // Runs OnDropFiles directly on the test's thread, without a session, to learn what a drop of the
  // same paths reports. It writes real outputs into `dir`, so a Drop that follows finds them
  // there.
  Reference DropOnRecordingHost(const std::vector<std::string>& paths) {
    Reference reference{{},
                        std::make_unique<zandrel::testing::RecordingHost>(window.from, window.to)};
    const FileTypeSnapshot snapshot = TakeSnapshot(table_);
    DropFields fields;
    OnDropFiles(DropContext{*fs_, *reference.host, snapshot}, fields, paths);
    reference.log = fields.result_log;
    return reference;
  }

  TempDir dir;
  testing::FakeBackend backend_;
  RecordingWindow window{backend_};
  std::unique_ptr<FileSystem> fs_;
  FileTypeTable table_;
  FileTypeSnapshot snapshot_{};
  // Declared last and so destroyed first, while the backend, the window, the file system and the
  // snapshot it was given still exist.
  std::unique_ptr<DropSession> session_;
};

// These two build the same strings that ShowLog and ShowNotice record, for use in expected event
// lists.
std::string Log(std::string_view text) { return "log " + std::string(text); }
std::string NoticeOf(std::string_view text) { return "notice " + std::string(text); }

TEST_F(DropSessionTest, TheWindowHearsTheDropInItsOrder) {
  WriteFile(dir / "a.cpp", "MyApp\n");
  WriteFile(dir / "b.cpp", "Myapp\n");
  WriteFile(dir / "c.cpp", "MyApp\n");
  WriteFile(dir / "MyApp/x.cpp", "MyApp\n");
  // The log as it stands when b.cpp's question opens: the heading and a.cpp's line. It is a prefix
  // of the full log, so cutting head.size() characters off the full one leaves what shows after
  // the question.
  const std::string head = ExpectedLog().Converted("a.cpp", "$a.cpp", 1).Unclosed();
  // The 2 counts the mirror folder itself and x.cpp in it.
  const std::string folder_log = ExpectedLog().FolderDone(dir / "NewTool", 2).Done();
  // One character over the file system's limit, the shortest path that must be refused.
  const std::string too_long(fs_->Rules().max_path + 1, 'x');
  const struct {
    const char* name;
    std::vector<std::string> paths;
    std::vector<std::string> events;
  } cases[] = {
      // Lines written before a question show before it; those after it show together later.
      {"files with a question",
       {dir / "a.cpp", dir / "b.cpp", dir / "c.cpp"},
       {"names", "begin", Log(head), "variant",
        Log(ExpectedLog()
                .Converted("a.cpp", "$a.cpp", 1)
                .Converted("b.cpp", "$b.cpp", 1)
                .Converted("c.cpp", "$c.cpp", 1)
                .Done()
                .substr(head.size())),
        "ended"}},
      // The heading alone is not shown: the folder's notice comes on an empty log.
      {"a folder",
       {dir / "MyApp"},
       {"names", "begin", NoticeOf(drop_text::kFolderNotice), Log(folder_log), "ended"}},
      {"a first path too long",
       {too_long},
       {"names", NoticeOf(drop_text::kPathTooLongNotice), "ended"}},
      {"nothing dropped", {}, {"names", "begin", Log(ExpectedLog().Done()), "ended"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.events.clear();
    // Only the first case asks, about the "Myapp" in b.cpp. Setting the answer anew for each case
    // keeps a leftover from mattering.
    window.answers = {6};
    Drop(c.paths);
    EXPECT_EQ(window.events, c.events);
  }
}

TEST_F(DropSessionTest, EmptyNamesEndTheDropWithTheirNotice) {
  window.from = "";
  WriteFile(dir / "a.cpp", "MyApp\n");
  Drop({dir / "a.cpp"});
  // There is no "begin": the drop is refused before a log is started, yet the window still hears
  // "ended" and gets a report.
  EXPECT_EQ(window.events,
            (std::vector<std::string>{"names", NoticeOf(drop_text::kEmptyNamesNotice), "ended"}));
  ASSERT_TRUE(window.report);
  EXPECT_EQ(window.report->outcome.end, DropEnd::kRefused);
}

TEST_F(DropSessionTest, ManyLinesAtOnceShowAsOne) {
  std::vector<std::string> paths;
  ExpectedLog expected;
  // None of these files raises a question, so nothing forces the lines out early and all forty
  // arrive in one ShowLog call.
  for (int i = 0; i < 40; ++i) {
    const std::string name = "f" + std::to_string(i) + ".cpp";
    WriteFile(dir / name, "MyApp\n");
    paths.push_back(dir / name);
    expected.Converted(name, "$" + name, 1);
  }
  Drop(paths);
  EXPECT_EQ(window.events,
            (std::vector<std::string>{"names", "begin", Log(expected.Done()), "ended"}));
  // Nothing may stay queued for the window after the drop has ended.
  EXPECT_EQ(backend_.posted(), 0u);
}

TEST_F(DropSessionTest, TheBusyCountShowsWhatTheDropHasDone) {
  // Two files in two folders: the mirror takes four creations, of which two are files, hence "busy
  // 4, files 2/2" below.
  WriteFile(dir / "MyApp/a.cpp", "MyApp\n");
  WriteFile(dir / "MyApp/b/c.cpp", "MyApp\n");
  std::vector<std::string> files;
  for (const char* name : {"1.cpp", "2.cpp", "3.cpp", "4.cpp"}) {
    WriteFile(dir / name, "MyApp\n");
    files.push_back(dir / name);
  }
  const struct {
    const char* name;
    std::vector<std::string> paths;
    BusyPace pace;
    std::vector<std::string> busy;  // the busy events, in order
  } cases[] = {
      // One count is on its way at a time; it shows the latest when it arrives.
      {"four files", files, kBusyAtOnce, {"busy 4"}},
      {"a folder of four", {dir / "MyApp"}, kBusyAtOnce, {"busy 4, files 2/2"}},
      {"before its time", files, kNoBusy, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.events.clear();
    Drop(c.paths, c.pace);
    std::vector<std::string> busy;
    for (const std::string& event : window.events) {
      // Keeps the busy events alone, as their place among the log events is not what this test is
      // about.
      if (event.starts_with("busy ")) busy.push_back(event);
    }
    EXPECT_EQ(busy, c.busy);
    // No late count may reach the window after the end.
    EXPECT_EQ(window.events.back(), "ended");
  }
}

TEST_F(DropSessionTest, FailuresAreListedAtTheEnd) {
  const struct {
    const char* name;
    int missing;  // dropped files that cannot be read
    int more;     // failures beyond those listed
  } cases[] = {
      {"none", 0, 0},
      {"one", 1, 0},
      {"as many as are listed", ui_text::kFailuresListed, 0},
      {"two more", ui_text::kFailuresListed + 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> paths;
    for (int i = 0; i < c.missing; ++i)
      paths.push_back(dir / ("gone" + std::to_string(i) + ".cpp"));
    // The files do not exist, so this run writes no outputs that could change the result of the
    // Drop below.
    const Reference reference = DropOnRecordingHost(paths);
    std::string expected;
    if (c.missing > 0) {
      expected = ui_text::kFailuresNotice;
      // Lists the first missing - more failures. With kFailuresListed + 2 missing files that is
      // kFailuresListed lines, then one line giving "2" as the rest. Without failures the expected
      // text stays empty.
      for (int i = 0; i < c.missing - c.more; ++i) {
        expected += FailureText(reference.host->failures[i]) + "\r\n";
      }
      if (c.more > 0) expected += FormatText(ui_text::kMoreFailures, {std::to_string(c.more)});
    }
    Drop(paths);
    ASSERT_TRUE(window.report);
    EXPECT_EQ(window.report->failures, expected);
    // The outcome counts every failure, including those that the text only sums up.
    EXPECT_EQ(window.report->outcome.failures, c.missing);
  }
}

TEST_F(DropSessionTest, TheSummarySaysWhatWasLeftOutAndNotConvertedAsText) {
  WriteFile(dir / "a.zzz", "MyApp");
  WriteFile(dir / "b.zzz", "MyApp");
  WriteFile(dir / "c.qqq", "MyApp");
  WriteFile(dir / "Makefile", "MyApp");
  // UTF-32 is copied unchanged, with a remark.
  WriteFile(dir / "w.cpp", std::string("\xFF\xFE\0\0M\0\0\0", 8));
  const std::vector<std::string> paths = {dir / "a.zzz", dir / "b.zzz", dir / "c.qqq",
                                          dir / "Makefile", dir / "w.cpp"};
  const Reference reference = DropOnRecordingHost(paths);
  DropSummary left_out;
  // Feeds the reasons and details seen by the reference run into a DropSummary of its own, which
  // gives the lines the session's summary must start with.
  for (const auto& entry : reference.host->left_out) left_out.LeftOut(entry.reason, entry.detail);
  ASSERT_FALSE(left_out.empty());
  window.overwrite = true;  // the reference's own "$w.cpp" is replaced
  Drop(paths);
  ASSERT_TRUE(window.report);
  const std::string& summary = window.report->summary;
  const std::string expected = left_out.Lines();
  ASSERT_TRUE(summary.starts_with(expected)) << summary;
  // A position of 0 means that the remarks line follows the left-out lines directly, with nothing
  // between them.
  EXPECT_EQ(summary.substr(expected.size()).find(FormatText(ui_text::kSummaryRemarks, {"1"})), 0u)
      << summary;
  // Both sides of the prefix check come from DropSummary; this one looks for the extension itself.
  EXPECT_NE(summary.find("zzz"), std::string::npos) << summary;
}

TEST_F(DropSessionTest, TheSummarySaysWhereStaleTemporariesWereRemoved) {
  WriteFile(dir / "a.cpp", "MyApp");
  // Named as a temporary of a writer that cannot run: no process id goes that high.
  const std::string stale = ".zandrel-2147483646-1-0";
  WriteFile(dir / stale, "left by a kill");
  Drop({dir / "a.cpp"});
  ASSERT_TRUE(window.report);
  // Searches rather than compares, so other lines in the summary do not matter. The "1" is the
  // single file planted above.
  EXPECT_NE(
      window.report->summary.find(FormatText(ui_text::kSummaryStaleTemporaries, {dir.path(), "1"})),
      std::string::npos)
      << window.report->summary;
  EXPECT_FALSE(zandrel::testing::Exists(dir / stale));
}

TEST_F(DropSessionTest, TheWindowsAnswersReachTheDrop) {
  const std::string converted = ExpectedLog().Converted("b.cpp", "$b.cpp", 1).Done();
  const std::string abandoned = ExpectedLog().Abandoned("b.cpp");
  const struct {
    const char* name;
    int answer;
    // The log is the same for 6, 1 and 7, since b.cpp gets its output each time; only the contents
    // tell them apart. With 7 the variant is kept, so the output equals the source.
    std::string log;
    const char* written;  // the output's contents; null: none
  } cases[] = {
      {"変換", 6, converted, "NewTool\n"},
      {"全置換", 1, converted, "NewTool\n"},
      {"無変換", 7, converted, "Myapp\n"},
      {"ｷｬﾝｾﾙ", 2, abandoned, nullptr},
      {"a question that did not open", -1, abandoned, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / "b.cpp", "Myapp\n");
    // An output left by the case before would bring up the overwrite question, which this window
    // answers with no.
    std::remove((dir / "$b.cpp").c_str());
    // ShowLog only appends, so without this the log would still hold the earlier cases.
    window.log.clear();
    window.answers = {c.answer};
    Drop({dir / "b.cpp"});
    EXPECT_EQ(window.log, c.log);
    EXPECT_EQ(zandrel::testing::Exists(dir / "$b.cpp"), c.written != nullptr);
    if (c.written) {
      EXPECT_EQ(ReadFile(dir / "$b.cpp"), c.written);
    }
  }
}

TEST_F(DropSessionTest, AnExistingMirrorIsWrittenOnlyWhenTheWindowSaysSo) {
  for (const bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "上書き" : "ｷｬﾝｾﾙ");
    WriteFile(dir / "MyApp/a.cpp", "MyApp\n");
    // Written again on each pass, so that both start from a mirror with old contents.
    WriteFile(dir / "NewTool/a.cpp", "old\n");
    window.events.clear();
    window.overwrite = overwrite;
    Drop({dir / "MyApp"});
    ASSERT_GE(window.events.size(), 4u);
    // The mirror question is the fourth event, after "names", "begin" and the folder notice. The /
    // binds before the +, so the path is joined first.
    EXPECT_EQ(window.events[3], "mirror " + dir / "NewTool");
    EXPECT_EQ(ReadFile(dir / "NewTool/a.cpp"), overwrite ? "NewTool\n" : "old\n");
    ASSERT_TRUE(window.report);
    EXPECT_EQ(window.report->outcome.end, overwrite ? DropEnd::kFinished : DropEnd::kCancelled);
  }
}

TEST_F(DropSessionTest, TheSummaryOfARerunSaysWhatItReplaced) {
  WriteFile(dir / "MyApp/a.cpp", "MyApp\n");
  WriteFile(dir / "MyApp/b.cpp", "MyApp\n");
  // Only a.cpp has an older copy in the mirror. The first drop therefore reports {"1", "1"}: one
  // file replaced and one, b.cpp, new.
  WriteFile(dir / "NewTool/a.cpp", "old\n");
  window.overwrite = true;
  Drop({dir / "MyApp"});
  ASSERT_TRUE(window.report);
  EXPECT_EQ(window.report->summary, FormatText(ui_text::kSummaryReplaced.view(), {"1", "1"}));
  Drop({dir / "MyApp"});  // into the mirror the first made: both replaced
  EXPECT_EQ(window.report->summary, FormatText(ui_text::kSummaryReplaced.view(), {"2", "0"}));
  // A new mirror replaces nothing and says nothing of it.
  std::filesystem::remove_all(dir / "NewTool");
  Drop({dir / "MyApp"});
  EXPECT_EQ(window.report->summary, "");
}

TEST_F(DropSessionTest, ExistingOutputsAreReplacedOnlyWhenTheWindowSaysSo) {
  for (const bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "上書き" : "ｷｬﾝｾﾙ");
    WriteFile(dir / "a.cpp", "MyApp\n");
    WriteFile(dir / "$a.cpp", "edited\n");
    window.events.clear();
    window.overwrite = overwrite;
    Drop({dir / "a.cpp"});
    // The " 1" is the count from AskOutputsOverwrite. It sits inside the joined string, so the
    // event reads "outputs", the directory with /$a.cpp, then 1.
    EXPECT_NE(std::find(window.events.begin(), window.events.end(), "outputs " + dir / "$a.cpp 1"),
              window.events.end());
    EXPECT_EQ(ReadFile(dir / "$a.cpp"), overwrite ? "NewTool\n" : "edited\n");
    ASSERT_TRUE(window.report);
    EXPECT_EQ(window.report->outcome.end, overwrite ? DropEnd::kFinished : DropEnd::kCancelled);
  }
}

TEST_F(DropSessionTest, TheQuestionAboutExistingOutputsNamesTheFirstEscaped) {
  const struct {
    const char* name;
    // `raw` is the name on disk and `shown` the text expected in the question: each control byte
    // becomes a backslash, an x and two upper-case hex digits, so CR (0x0D) turns into the four
    // characters \x0D.
    std::string raw, shown;
  } kNames[] = {
      {"CR LF", "cr\r\nlf", "cr\\x0D\\x0Alf"},
      {"erase the line", "\x1b[2K", "\\x1B[2K"},
  };
  for (const auto& n : kNames) {
    SCOPED_TRACE(n.name);
    WriteFile(dir / (n.raw + ".cpp"), "MyApp\n");
    WriteFile(dir / ("$" + n.raw + ".cpp"), "edited\n");
    window.events.clear();
    // `overwrite` is still false, so the drop is cancelled at the question; the test needs only
    // the question's text.
    Drop({dir / (n.raw + ".cpp")});
    EXPECT_NE(std::find(window.events.begin(), window.events.end(),
                        "outputs " + dir / ("$" + n.shown + ".cpp 1")),
              window.events.end());
  }
}

TEST_F(DropSessionTest, StopEndsTheDropAtTheNextFile) {
  WriteFile(dir / "a.cpp", "Myapp\n");
  WriteFile(dir / "b.cpp", "MyApp\n");
  window.answers = {6};
  // Reads session_ when it runs, not now, so it reaches the session that Drop is about to make.
  // Stop arrives while a.cpp waits for its answer: that file is still finished, and b.cpp is never
  // begun.
  window.while_asked = [&] { session_->Stop(); };
  Drop({dir / "a.cpp", dir / "b.cpp"});
  EXPECT_EQ(window.log, ExpectedLog().Converted("a.cpp", "$a.cpp", 1).Unclosed() +
                            std::string(drop_text::kStoppedLine));
  EXPECT_FALSE(zandrel::testing::Exists(dir / "$b.cpp"));
  ASSERT_TRUE(window.report);
  EXPECT_EQ(window.report->outcome.end, DropEnd::kCancelled);
}

// While the window asks whether to stop, the drop is held at its next file: nothing more is
// written until the answer; はい stops it there, いいえ lets it finish.
TEST_F(DropSessionTest, AHeldDropWritesNothingUntilTheAnswer) {
  std::vector<std::string> names, paths;
  for (int i = 0; i < 6; ++i) {
    names.push_back("f" + std::to_string(i) + ".cpp");
    WriteFile(dir / names.back(), i == 1 ? "Myapp\n" : "MyApp\n");  // f1.cpp asks
    paths.push_back(dir / names.back());
  }
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "はい" : "いいえ");
    // Clears the outputs of the pass before, which would otherwise raise the overwrite question
    // and satisfy the checks on $f1.cpp and $f5.cpp.
    for (const std::string& name : names) std::remove((dir / ("$" + name)).c_str());
    window.answers = {6};
    bool held = false;
    // Starts as true so that the test fails if the user's thread never gets to look.
    bool written_while_held = true;
    std::thread user;
    // The question on f1.cpp is where the user asks to stop: the drop is held from then on.
    window.while_asked = [&] {
      // Lets the callback act once per pass. Assigning to `user` again while it is still joinable
      // would end the program.
      if (held) return;
      held = true;
      // Called while the drop is still waiting for the answer on f1.cpp, so the hold is in force
      // before the drop can reach f2.cpp.
      session_->Hold();
      user = std::thread([&] {
        // This wait needs its own thread. The drop reaches its next file only after the question
        // is answered, and the answer is given when while_asked returns; waiting inside the
        // callback would block both for good.
        session_->WaitUntilHeld();
        written_while_held = zandrel::testing::Exists(dir / "$f2.cpp");
        // Either call lets the held drop go on. Without one of them Drop would never return.
        if (stop) {
          session_->Stop();
        } else {
          session_->Release();
        }
      });
    };
    Drop(paths);
    // Besides ending the thread, the join makes its write to written_while_held visible here
    // before the value is read.
    user.join();
    // The callback refers to locals of this pass, so it must not outlive them.
    window.while_asked = nullptr;
    EXPECT_FALSE(written_while_held);
    ASSERT_TRUE(window.report);
    EXPECT_EQ(window.report->outcome.end, stop ? DropEnd::kCancelled : DropEnd::kFinished);
    // f1.cpp had its answer before the hold took effect, so it is written in both passes. f5.cpp
    // is the last file and exists only if the drop ran to its end.
    EXPECT_TRUE(zandrel::testing::Exists(dir / "$f1.cpp"));
    EXPECT_EQ(zandrel::testing::Exists(dir / "$f5.cpp"), !stop);
  }
}

// The variant question shows where the variant was met and what it becomes.
TEST_F(DropSessionTest, TheQuestionShowsTheFileTheLineAndTheReplacement) {
  WriteFile(dir / "a.cpp", "x\nint Myapp;\n");
  window.answers = {6};
  window.questions.clear();
  Drop({dir / "a.cpp"});
  ASSERT_EQ(window.questions.size(), 1u);
  const std::string& question = window.questions[0];
  // The variant is on the second line, hence ":2:". The source line follows, indented by four
  // spaces, and a position of 0 means the question opens with this text.
  EXPECT_EQ(question.find(dir / "a.cpp:2:\r\n    int Myapp;\r\n"), 0u) << question;
  EXPECT_NE(question.find(SystemText("入力値以外の'Myapp'も変換しますか？")), std::string::npos)
      << question;
  EXPECT_TRUE(question.ends_with(SystemText("\r\nMyapp → NewTool"))) << question;
}

TEST_F(DropSessionTest, OneDropAtATime) {
  WriteFile(dir / "a.cpp", "MyApp\n");
  // Uses a session directly because Drop would run it to the end, while this test needs to look at
  // it midway.
  DropSession session(backend_, window, kNoBusy);
  const FileTypeSnapshot snapshot = TakeSnapshot(table_);
  ASSERT_TRUE(session.Start(*fs_, snapshot, {}, {dir / "a.cpp"}));
  // The drop cannot have finished yet: it needs the names from the window on this thread, and
  // nothing is served until RunUntilIdle.
  EXPECT_TRUE(session.running());
  EXPECT_FALSE(session.Start(*fs_, snapshot, {}, {dir / "a.cpp"}));
  backend_.RunUntilIdle();
  EXPECT_FALSE(session.running());
  // The refused Start must leave no trace, so the window hears one end and not two.
  EXPECT_EQ(std::count(window.events.begin(), window.events.end(), "ended"), 1);
  // The same session can start again once idle. $a.cpp exists by now and the window declines to
  // replace it, but a cancelled drop also ends, which makes the second "ended".
  EXPECT_TRUE(session.Start(*fs_, snapshot, {}, {dir / "a.cpp"}));
  backend_.RunUntilIdle();
  EXPECT_EQ(std::count(window.events.begin(), window.events.end(), "ended"), 2);
}

// Whether `text` holds no control byte but in CR LF line ends.
bool OnlyLineEndsControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 or Shift-JIS text, do not turn negative
    // and count as below 0x20.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A CR passes only with an LF right after it, and both are skipped together. "a\r\nb" is
    // accepted; "a\nb" and a CR as the last byte are not, nor is a tab.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      return false;
    }
  }
  return true;
}

TEST_F(DropSessionTest, NamesReachTheWindowWithTheirControlBytesEscaped) {
  const struct {
    const char* name;
    // Only letters of the name itself are lowered: ESC [2K as an extension shows as \x1B[2k, with
    // the hex digits still in upper case. The 0x5C byte of the Shift-JIS entry is a plain
    // backslash value and must come through unescaped.
    std::string raw, shown, extension;  // the extension is shown in lower case
  } kFragments[] = {
      {"erase and move up", "\x1b[2K\x1b[1A", "\\x1B[2K\\x1B[1A", "\\x1B[2k\\x1B[1a"},
      {"LF", "nl\nfake", "nl\\x0Afake", "nl\\x0Afake"},
      {"CR", "cr\rfake", "cr\\x0Dfake", "cr\\x0Dfake"},
      {"CR LF", "cr\r\nfake", "cr\\x0D\\x0Afake", "cr\\x0D\\x0Afake"},
      {"tab and DEL", "t\t\x7f", "t\\x09\\x7F", "t\\x09\\x7F"},
      {"Shift-JIS trail byte 0x5C", "\x95\x5c", "\x95\x5c", "\x95\x5c"},
      {"UTF-8", "名前", "名前", "名前"},
  };
  for (const auto& f : kFragments) {
    SCOPED_TRACE(f.name);
    // A directory per fragment, so that files of one case cannot show up in the counts of the
    // next.
    TempDir here;
    const std::string source = here / ("MyApp" + f.raw);
    const std::string mirror = here.path() + "/NewTool" + f.shown;
    // The fragment goes into the folder's name, each file's name and one extension, so a single
    // drop carries it into the mirror question, the variant question, the failure list and the
    // summary.
    WriteFile(source + "/" + f.raw + "A.q" + f.raw, "x");      // left out
    WriteFile(source + "/" + f.raw + "MyApp.cpp", "Myapp\n");  // asked about
    WriteFile(source + "/" + f.raw + "MyApp.h", "MyApp\n");    // cannot be written
    // Creates a folder where the converted header should go, so writing NewTool.h fails as not a
    // regular file. It also makes the mirror exist beforehand, which brings up the mirror
    // question.
    WriteFile(here / ("NewTool" + f.raw + "/" + f.raw + "NewTool.h/x"), "");
    window.events.clear();
    window.questions.clear();
    window.answers = {6};
    // Without this the drop would stop at the mirror question and never reach the files.
    window.overwrite = true;
    Drop({source});
    const auto has_event = [&](const std::string& event) {
      return std::find(window.events.begin(), window.events.end(), event) != window.events.end();
    };
    EXPECT_TRUE(has_event(NoticeOf(drop_text::kFolderNotice)));
    EXPECT_TRUE(has_event("mirror " + mirror));
    ASSERT_EQ(window.questions.size(), 1u);
    EXPECT_NE(window.questions[0].find(FormatText(
                  engine_text::kFolderQuestion,
                  {here.path() + "/MyApp" + f.shown + "/" + f.shown + "MyApp.cpp", "Myapp"})),
              std::string::npos)
        << window.questions[0];
    EXPECT_TRUE(OnlyLineEndsControl(window.questions[0])) << window.questions[0];
    ASSERT_TRUE(window.report);
    // Compared as a whole, so the unwritable header must be the drop's only failure.
    EXPECT_EQ(window.report->failures,
              std::string(ui_text::kFailuresNotice.view()) +
                  FormatText(ui_text::kCannotWrite.view(),
                             {mirror + "/" + f.shown + "NewTool.h",
                              std::string(ui_text::kReasonNotRegular.view())}) +
                  "\r\n");
    EXPECT_NE(window.report->summary.find(
                  FormatText(ui_text::kSummaryUnlisted.view(), {".q" + f.extension, "1"})),
              std::string::npos)
        << window.report->summary;
    EXPECT_TRUE(OnlyLineEndsControl(window.report->summary)) << window.report->summary;

    // A notice of two lines keeps its line end; the name in it is escaped.
    const std::string plain = here / f.raw;
    // This folder's name does not contain "MyApp", so converting it changes nothing and the mirror
    // would be the source itself, which is what the notice reports.
    WriteFile(plain + "/a.cpp", "MyApp\n");
    window.events.clear();
    Drop({plain});
    EXPECT_TRUE(has_event(
        NoticeOf(FormatText(drop_text::kMirrorIsSourceNotice, {here.path() + "/" + f.shown, "MyApp",
                                                               "MyApp", here.path() + "/MyApp"}))));
  }
}

}  // namespace
}  // namespace zandrel::ui
