// Folder batches through the window: the question before writing into an existing mirror, the
// list of what a stopped batch created and its removal, a request to end the program meanwhile.
#include <gtest/gtest.h>

#include "tests/win32/support/win_files.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/tests/win32/win32_ui_support.h"

namespace zandrel::ui::wintest {
namespace {

using zandrel::testing::Exists;
using zandrel::testing::GetFile;
using zandrel::testing::MakeFolder;
using zandrel::testing::PutFile;
using zandrel::testing::WinTempDir;

// Gives each test a folder to drop and the path of its mirror, the folder that the batch writes
// with MyApp replaced by NewTool.
class BatchWin32 : public WindowTest {
 protected:
  // Removes the folder `path` and everything in it.
  static void RemoveTree(const std::wstring& path) {
    // Children go first, because RemoveDirectoryW removes only an empty folder. Results are
    // ignored: in a first round the mirror does not exist yet.
    for (const std::wstring& name : zandrel::testing::Names(path)) {
      const std::wstring child = path + L"\\" + name;
      if (::GetFileAttributesW(child.c_str()) & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        ::DeleteFileW(child.c_str());
      }
    }
    ::RemoveDirectoryW(path.c_str());
  }
  const std::wstring root_ = dir_ / L"MyApp";
  const std::wstring mirror_ = dir_ / L"NewTool";
};

// The notice that a folder's batch starts, answered with Return.
void AnswerFolderNotice(HWND) { PostKey(VK_RETURN); }

TEST_F(BatchWin32, AnExistingMirrorIsWrittenIntoOnlyAfterOverwriteIsChosen) {
  // Only choosing overwrite may touch the old file. Return pressed at once keeps it while Tab and
  // then Return overwrites, so the focus has to start on the cancelling button.
  struct Case {
    const char* how;
    std::function<void(HWND)> answer;
    bool overwritten;
  } cases[] = {
      {"上書き clicked", [](HWND q) { Click(q, 1); }, true},
      {"ｷｬﾝｾﾙ clicked", [](HWND q) { Click(q, 2); }, false},
      {"Escape", [](HWND) { PostKey(VK_ESCAPE); }, false},
      {"Return at once", [](HWND) { PostKey(VK_RETURN); }, false},
      {"Tab, Return",
       [](HWND) {
         PostKey(VK_TAB);
         PostKey(VK_RETURN, nullptr);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // The mirror is rebuilt for each case, so an overwritten file cannot leak into the next; the
    // source folder stays, hence the Exists beside its MakeFolder.
    RemoveTree(mirror_);
    ASSERT_TRUE(MakeFolder(root_) || Exists(root_));
    ASSERT_TRUE(MakeFolder(mirror_));
    ASSERT_TRUE(PutFile(root_ + L"\\MyApp.cpp", "class MyApp {};\r\n"));
    ASSERT_TRUE(PutFile(mirror_ + L"\\NewTool.cpp", "old\r\n"));
    std::wstring question;
    CZandrelApp app(Settings());
    Run(app, [&](MainWindow& main) {
      // Steps answer windows in the order they are queued, the notice first and the question
      // second, and have to be queued before the drop that opens them.
      steps_.Then(AnswerFolderNotice);
      steps_.Then([&](HWND window) {
        question = TextOf(::GetDlgItem(window, IDC_OVERWRITE_MESSAGE));
        c.answer(window);
      });
      PostDrop(main.window(), {4, 4}, {root_});
      ASSERT_TRUE(WaitForDrop(main.dialog));
      main.dialog.EndDialog(2);
    });
    EXPECT_NE(question.find(mirror_), std::wstring::npos);
    EXPECT_NE(question.find(W("上書き")), std::wstring::npos);
    // The file's name and its content are both renamed, so "MyApp" in the source becomes "NewTool"
    // here. A missing file reads as "none" and fails either way.
    EXPECT_EQ(GetFile(mirror_ + L"\\NewTool.cpp").value_or("none"),
              c.overwritten ? "class NewTool {};\r\n" : "old\r\n");
    // No step left means that both windows really appeared.
    EXPECT_EQ(steps_.left(), 0u);
    // Keeps the unused steps of a failed case from answering windows of the next one.
    steps_.Clear();
  }
  EXPECT_EQ(steps_.unexpected(), 0);
}

TEST_F(BatchWin32, AStoppedBatchListsWhatItCreatedAndRemovesItWhenAsked) {
  // Deleting needs its own button: closing, Escape and an immediate Return all keep what was
  // created.
  struct Case {
    const char* how;
    std::function<void(HWND)> answer;
    bool removed;
    const char* in_log;
  } cases[] = {
      {"作成したものを削除", [](HWND w) { Click(w, IDC_REMOVE_CREATED); }, true,
       "中断: 作成したもの 3 個のうち 3 個を削除しました"},
      {"閉じる", [](HWND w) { Click(w, 2); }, false, "中断: 作成したもの 3 個を残しました"},
      {"Escape", [](HWND) { PostKey(VK_ESCAPE); }, false, "中断: 作成したもの 3 個を残しました"},
      {"Return at once", [](HWND) { PostKey(VK_RETURN); }, false,
       "中断: 作成したもの 3 個を残しました"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // A mirror left from the case before would bring up the overwrite question, for which no step
    // is queued.
    RemoveTree(mirror_);
    ASSERT_TRUE(MakeFolder(root_) || Exists(root_));
    ASSERT_TRUE(PutFile(root_ + L"\\MyApp0.cpp", "MyApp\r\n"));
    ASSERT_TRUE(PutFile(root_ + L"\\MyApp1.cpp", "MyApp\r\nMyapp\r\n"));  // asks; cancelled there
    ASSERT_TRUE(PutFile(root_ + L"\\MyApp2.cpp", "MyApp\r\n"));
    std::wstring heading, log;
    int rows = 0;
    CZandrelApp app(Settings());
    Run(app, [&](MainWindow& main) {
      steps_.Then(AnswerFolderNotice);
      // Cancelling the prompt for the second file stops the whole batch, which brings up the list
      // handled by the next step.
      steps_.Then([](HWND prompt) { Click(prompt, 2); });
      steps_.Then([&](HWND list) {
        heading = TextOf(::GetDlgItem(list, IDC_CREATED_HEADING));
        rows = static_cast<int>(
            ::SendMessageW(::GetDlgItem(list, IDC_CREATED_LIST), LVM_GETITEMCOUNT, 0, 0));
        c.answer(list);
      });
      PostDrop(main.window(), {4, 4}, {root_});
      ASSERT_TRUE(WaitForDrop(main.dialog));
      // Read while the window still exists; after EndDialog its controls are gone.
      log = TextOf(::GetDlgItem(main.window(), IDC_RESULT_LOG));
      main.dialog.EndDialog(2);
    });
    EXPECT_EQ(heading, W("中断した一括変換が作成したもの: 3 個"));
    EXPECT_EQ(rows, 3);
    EXPECT_NE(log.find(W(c.in_log)), std::wstring::npos);
    // Removal takes the mirror folder itself along with the files in it.
    EXPECT_EQ(Exists(mirror_), !c.removed);
    EXPECT_EQ(steps_.left(), 0u);
    steps_.Clear();
  }
  EXPECT_EQ(steps_.unexpected(), 0);
}

TEST_F(BatchWin32, EscapeTheCloseBoxAndTheStopButtonAskThenStopTheRunningBatch) {
  // Each way of asking posts its input, so it waits in the queue like real input until the busy
  // window handles messages.
  struct Case {
    const char* how;
    std::function<void(MainWindow&)> ask;
  } cases[] = {
      {"Escape", [](MainWindow& m) { PostKey(VK_ESCAPE, m.window()); }},
      {"the close box",
       [](MainWindow& m) { ::PostMessageW(m.window(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"the stop button",
       [](MainWindow& m) { ::PostMessageW(m.peer.stop_button(), BM_CLICK, 0, 0); }},
  };
  ASSERT_TRUE(MakeFolder(root_) || Exists(root_));
  // Long enough that the question is answered while the batch still runs.
  constexpr int kFiles = 2000;
  for (int i = 0; i < kFiles; ++i) {
    ASSERT_TRUE(PutFile(root_ + L"\\MyApp" + std::to_wstring(i) + L".cpp", "MyApp\r\n"));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Every case starts without a mirror, so the overwrite question does not come between the
    // expected windows.
    RemoveTree(mirror_);
    std::wstring question;
    bool visible = false;
    std::optional<DropOutcome> outcome;
    CZandrelApp app(Settings());
    Run(app, [&](MainWindow& main) {
      steps_.Then([&](HWND) {
        // The batch runs once the notice before it is answered: the input reaches a busy window.
        PostKey(VK_RETURN);
        backend_.Post([&] { c.ask(main); });
      });
      steps_.Then([&](HWND box) {
        question = MessageBoxText(box);
        Click(box, IDYES);
      });
      // The last window lists what was created; Escape closes it and keeps the files.
      steps_.Then([](HWND list) { PostKey(VK_ESCAPE, list); });
      PostDrop(main.window(), {4, 4}, {root_});
      ASSERT_TRUE(WaitForDrop(main.dialog));
      // Taken before EndDialog, which would hide the window in any case.
      visible = ::IsWindowVisible(main.window()) != 0;
      outcome = main.dialog.last_outcome();
      main.dialog.EndDialog(2);
    });
    EXPECT_EQ(question, W(ui_text::kStopQuestion));
    EXPECT_TRUE(visible) << "asking to stop never closes the window";
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->end, DropEnd::kCancelled);
    // The missing NewTool1999.cpp shows that the batch ended before all 2000 files were written.
    EXPECT_FALSE(Exists(mirror_ + L"\\NewTool" + std::to_wstring(kFiles - 1) + L".cpp"));
    EXPECT_EQ(steps_.left(), 0u);
    steps_.Clear();
  }
  EXPECT_EQ(steps_.unexpected(), 0);
}

TEST_F(BatchWin32, ARequestToEndTheProgramStopsTheBatchThenClosesAndSaves) {
  ASSERT_TRUE(MakeFolder(root_));
  ASSERT_TRUE(PutFile(root_ + L"\\MyApp0.cpp", "MyApp\r\nMyapp\r\n"));  // asks
  // Would be converted only if the batch went on after the prompt for the first file; its missing
  // result is checked below.
  ASSERT_TRUE(PutFile(root_ + L"\\MyApp4.cpp", "MyApp\r\n"));
  CZandrelApp app(Settings());
  bool asked = false;
  // The body never calls EndDialog: Run returns only because the close request ends the window.
  Run(app, [&](MainWindow& main) {
    steps_.Then(AnswerFolderNotice);
    // The prompt gets no answer of its own; the close request arrives while it is open and has to
    // end both it and the batch.
    steps_.Then([&](HWND) {
      asked = true;
      // As the system asks a program to end: a close request to its windows.
      ::PostMessageW(backend_.call_window(), WM_CLOSE, 0, 0);
    });
    PostDrop(main.window(), {4, 4}, {root_});
  });
  EXPECT_TRUE(asked);
  EXPECT_EQ(steps_.left(), 0u);
  EXPECT_EQ(steps_.unexpected(), 0) << "no list of what was created";
  EXPECT_FALSE(Exists(mirror_ + L"\\NewTool4.cpp"));
  // Read after Run, when the settings should be on disk. A missing file reads as empty text, so
  // the searches below fail instead of throwing.
  const std::string ini = GetFile(dir_ / L"Zandrel.ini").value_or("");
  EXPECT_NE(ini.find("from=MyApp\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("to=NewTool\r\n"), std::string::npos) << ini;
}

}  // namespace
}  // namespace zandrel::ui::wintest
