// A folder batch through the window: the question before an existing mirror is written into,
// stopping a running batch, and the list of what a stopped batch created.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <csignal>
#include <filesystem>

#include "platform/default_platform.h"
#include "ui/busy_text.h"
#include "ui/resources.h"
#include "ui/tests/held_removal.h"
#include "ui/tests/ui_test_support.h"

namespace zandrel::ui::uitest {
namespace {

using shell::qt::QtDialogPeer;
using zandrel::testing::Exists;
using zandrel::testing::ReadFile;
using zandrel::testing::WriteFile;

// With these names a dropped folder "MyApp" is converted into a mirror folder "NewTool" beside it,
// which the tests below build on.
constexpr std::string_view kSettings = "[Rename]\r\nfrom=MyApp\r\nto=NewTool\r\n";

// Makes the folder first, since saving does not create it. Neither result is checked: a picture
// that cannot be written does not fail a test.
void SaveScreenshot(QWidget* window, const char* name) {
  QDir().mkpath(QStringLiteral(ZANDREL_SCREENSHOTS));
  window->grab().save(QStringLiteral(ZANDREL_SCREENSHOTS "/") + QLatin1String(name));
}

// Gives each test a temporary folder, a settings file in it and a queue of answers for the windows
// that open. settings_ is initialised from dir_, so dir_ has to stay declared before it.
class BatchWindow : public ::testing::Test {
 protected:
  // Written before the test body, because the tests hand this path to CZandrelApp; a test that
  // needs other settings overwrites the file before it makes its app.
  void SetUp() override { WriteFile(settings_, std::string(kSettings)); }
  zandrel::testing::TempDir dir_;
  std::string settings_ = dir_ / "Zandrel.ini";
  ModalAnswerer answerer_;
};

// Five ways of answering the overwrite question, two that agree and three that do not. "Return at
// once" must cancel while "Tab, Return" must overwrite, which fixes the focus: it starts on the
// cancelling button, and one Tab moves it to the overwriting one.
TEST_F(BatchWindow, AnExistingMirrorIsWrittenIntoOnlyAfterOverwriteIsChosen) {
  struct Case {
    const char* how;
    std::function<void(QWidget* question)> answer;
    bool overwritten;
  } cases[] = {
      {"上書き clicked", [](QWidget* q) { Item<QPushButton>(q, 1)->click(); }, true},
      {"ｷｬﾝｾﾙ clicked", [](QWidget* q) { Item<QPushButton>(q, 2)->click(); }, false},
      {"Escape", [](QWidget* q) { QTest::keyClick(q, Qt::Key_Escape); }, false},
      {"Return at once", [](QWidget* q) { QTest::keyClick(q->focusWidget(), Qt::Key_Return); },
       false},
      {"Tab, Return",
       [](QWidget* q) {
         // The focused widget is asked for again on the next line, because Tab has moved the
         // focus; a pointer kept from here would send Return to the wrong button.
         QTest::keyClick(q->focusWidget(), Qt::Key_Tab);
         QTest::keyClick(q->focusWidget(), Qt::Key_Return);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string root = dir_ / "MyApp", mirror = dir_ / "NewTool";
    // An earlier case may have converted into the mirror. It is cleared and given one old file
    // again, so that each case meets an existing mirror and a change in that file can be seen.
    std::filesystem::remove_all(mirror);
    WriteFile(root + "/MyApp.cpp", "class MyApp {};\r\n");
    WriteFile(root + "/sub/MyApp.h", "MyApp\r\n");
    WriteFile(mirror + "/NewTool.cpp", "old\r\n");
    CZandrelApp app(settings_);
    RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
      QString question;
      // Answers are used in the order they are queued: the notice at the start of the batch, then
      // the question about the mirror.
      answerer_.Then([](QWidget* notice) { QTest::keyClick(notice, Qt::Key_Return); });
      answerer_.Then([&](QWidget* window) {
        EXPECT_EQ(window->objectName(), QStringLiteral("dialog133"));
        // Copied out here, since the question's window has closed by the time its text is checked.
        question = Item<QLabel>(window, IDC_OVERWRITE_MESSAGE)->text();
        if (c.overwritten) SaveScreenshot(window, "overwrite-question.png");
        c.answer(window);
      });
      ASSERT_TRUE(Drop(peer.window(), LocalUrls({root})));
      // Drop only hands the files over; the outcome and the files on disk are looked at after the
      // drop has ended.
      ASSERT_TRUE(WaitForDrop(dialog));
      EXPECT_TRUE(question.contains(FromBytes(mirror))) << question.toStdString();
      EXPECT_TRUE(question.contains(QStringLiteral("上書き"))) << question.toStdString();
      ASSERT_TRUE(dialog.last_outcome().has_value());
      EXPECT_EQ(dialog.last_outcome()->end,
                c.overwritten ? DropEnd::kFinished : DropEnd::kCancelled);
      dialog.EndDialog(2);
    });
    // Zero means that both queued windows did open; a question that was skipped would leave its
    // answer in the queue.
    EXPECT_EQ(answerer_.unanswered(), 0);
    // The old file has a source of its own in the batch, so it becomes "class NewTool {};" when
    // overwriting is chosen and keeps "old" otherwise. The file in the subfolder had no
    // counterpart before, so its presence shows whether the batch went on at all.
    EXPECT_EQ(ReadFile(mirror + "/NewTool.cpp"),
              c.overwritten ? "class NewTool {};\r\n" : "old\r\n");
    EXPECT_EQ(Exists(mirror + "/sub/NewTool.h"), c.overwritten);
  }
}

// Three ways to ask for a stop, each answered with yes and with no, make six runs. Yes must cancel
// the batch before its first file, and no must let it run to its last. In both cases the main
// window stays open and takes input again.
TEST_F(BatchWindow, EscapeTheCloseBoxAndTheStopButtonAskThenStopTheRunningBatch) {
  struct Way {
    const char* how;
    std::function<void(QtDialogPeer& peer)> ask;
  } ways[] = {
      {"Escape",
       [](QtDialogPeer& peer) {
         // Keys go to the focused widget as they would for a user; when nothing has the focus, the
         // window itself takes them.
         QWidget* focus = peer.window()->focusWidget();
         QTest::keyClick(focus ? focus : peer.window(), Qt::Key_Escape);
       }},
      {"the close box", [](QtDialogPeer& peer) { peer.window()->close(); }},
      {"the stop button",
       [](QtDialogPeer& peer) {
         // The busy display is put up by hand, so the stop button can be clicked without waiting
         // for a batch slow enough to show it.
         peer.ShowBusy(BusyText({3, 2, 9, false}));
         auto* stop = peer.window()->findChild<QPushButton*>(QStringLiteral("stop"));
         ASSERT_NE(stop, nullptr);
         ASSERT_TRUE(stop->isVisible());
         EXPECT_EQ(stop->text(), QStringLiteral("中断"));
         SaveScreenshot(peer.window(), "busy-with-stop.png");
         QTest::mouseClick(stop, Qt::LeftButton);
       }},
  };
  for (const Way& way : ways) {
    for (const bool yes : {true, false}) {
      SCOPED_TRACE(std::string(way.how) + (yes ? ", はい" : ", いいえ"));
      const std::string root = dir_ / "MyApp", mirror = dir_ / "NewTool";
      // No mirror may be left from the run before: it would bring up the overwrite question, for
      // which nothing is queued here.
      std::filesystem::remove_all(mirror);
      for (int i = 0; i < 5; ++i)
        WriteFile(root + "/MyApp" + std::to_string(i) + ".cpp", "MyApp\r\n");
      CZandrelApp app(settings_);
      RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
        QString question;
        // The batch waits on its first notice: the user asks to stop meanwhile.
        answerer_.Then([&](QWidget* notice) {
          // The request comes while the notice is still open, and the notice is answered
          // afterwards. So the batch cannot get ahead of the request, however fast the machine is.
          way.ask(peer);
          QTest::keyClick(notice, Qt::Key_Return);
        });
        answerer_.Then([&](QWidget* box) {
          question = static_cast<QMessageBox*>(box)->text();
          if (yes) SaveScreenshot(box, "stop-question.png");
          Item<QPushButton>(box, yes ? shell::kIdYes : shell::kIdNo)->click();
        });
        // The stopped batch had made its mirror folder: the list of what it created follows.
        if (yes) answerer_.Then([](QWidget* created) { QTest::keyClick(created, Qt::Key_Escape); });
        ASSERT_TRUE(Drop(peer.window(), LocalUrls({root})));
        ASSERT_TRUE(WaitForDrop(dialog));
        EXPECT_EQ(question, QStringLiteral("中断しますか？"));
        ASSERT_TRUE(dialog.last_outcome().has_value());
        // Refusing to stop is not a kind of cancelling: the batch then ends as finished.
        EXPECT_EQ(dialog.last_outcome()->end, yes ? DropEnd::kCancelled : DropEnd::kFinished);
        EXPECT_TRUE(peer.window()->isVisible()) << "asking to stop never closes the window";
        EXPECT_FALSE(peer.input_blocked());
        dialog.EndDialog(2);
      });
      EXPECT_EQ(answerer_.unanswered(), 0);
      // The first and the last of the five files are looked at. After yes neither exists, as the
      // batch stopped at its notice before converting; after no both do.
      EXPECT_EQ(Exists(mirror + "/NewTool0.cpp"), !yes);
      EXPECT_EQ(Exists(mirror + "/NewTool4.cpp"), !yes);
    }
  }
}

// A drop that ends while the question whether to stop is open closes the question itself; its
// end is shown once the question has gone.
TEST_F(BatchWindow, AQuestionToStopThatTheDropOutranClosesItself) {
  const std::string root = dir_ / "MyApp", mirror = dir_ / "NewTool";
  std::filesystem::remove_all(mirror);
  WriteFile(root + "/MyApp.cpp", "MyApp\r\n");
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    // Counts the ends reported to the window. Two are expected: the one this test sends by hand
    // while the question is open, and that of the real batch.
    int ended = 0;
    QEventLoop both_ended;
    dialog.drop_ended = [&](const DropOutcome&) {
      if (++ended == 2) both_ended.quit();
    };
    // A limit of 120 seconds, so that a missing end makes the count below fail instead of hanging
    // the test.
    QTimer::singleShot(120000, &both_ended, &QEventLoop::quit);
    bool still_open = true;
    answerer_.Then([&](QWidget* notice) {
      // Sent to the main window, not to the notice: this is what asks for the stop and brings up
      // the question answered next.
      QTest::keyClick(peer.window()->focusWidget() ? peer.window()->focusWidget() : peer.window(),
                      Qt::Key_Escape);
      QTest::keyClick(notice, Qt::Key_Return);
    });
    answerer_.Then([&](QWidget* question) {
      // The end of a drop reaches the window while it asks: the question goes unanswered.
      dialog.drop_window().DropEnded(DropReport{});
      EXPECT_EQ(ended, 0) << "the end waits for the question to close";
      // Closing may delete the box while events are processed. QPointer turns null in that case,
      // so the check on the next line does not touch a deleted widget.
      QPointer<QWidget> box(question);
      QCoreApplication::processEvents();
      still_open = box && box->isVisible();
    });
    ASSERT_TRUE(Drop(peer.window(), LocalUrls({root})));
    // Waits for the second end; the first alone does not quit the loop.
    both_ended.exec();
    // The handler refers to `ended` and `both_ended`, which are local to this lambda, so it is
    // removed before they go.
    dialog.drop_ended = nullptr;
    EXPECT_FALSE(still_open);
    EXPECT_EQ(ended, 2) << "the end told, then the drop's own";
    ASSERT_TRUE(dialog.last_outcome().has_value());
    // The outcome kept is that of the real batch, which arrived last; it ran to its end because
    // the question was never answered with yes.
    EXPECT_EQ(dialog.last_outcome()->end, DropEnd::kFinished);
    dialog.EndDialog(2);
  });
  EXPECT_EQ(answerer_.unanswered(), 0);
  EXPECT_TRUE(Exists(mirror + "/NewTool.cpp"));
}

// A SIGTERM in the middle of a batch must do three things in turn: stop the batch, close the
// window and save the settings, without a question or a list that would hold up the end.
TEST_F(BatchWindow, ATerminationRequestStopsTheBatchThenClosesAndSaves) {
  const std::string root = dir_ / "MyApp", mirror = dir_ / "NewTool";
  for (int i = 0; i < 5; ++i) WriteFile(root + "/MyApp" + std::to_string(i) + ".cpp", "MyApp\r\n");
  // The names start out empty in the file and are typed into the window below, so finding them in
  // the file at the end proves that closing saved them.
  WriteFile(settings_, "[Rename]\r\nfrom=\r\nto=\r\n");
  CZandrelApp app(settings_);
  bool closed = false;
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    dialog.SetDlgItemText(IDC_FROM, "MyApp");
    dialog.SetDlgItemText(IDC_TO, "NewTool");
    // The batch waits on its first notice: the system asks the program to end meanwhile.
    answerer_.Then([&](QWidget* notice) {
      // raise delivers the signal to this process itself; the handler that Run registered with the
      // backend is what turns it into a request to end.
      ASSERT_EQ(std::raise(SIGTERM), 0);
      QCoreApplication::processEvents();  // the request is heard before the notice is answered
      QTest::keyClick(notice, Qt::Key_Return);
    });
    QEventLoop loop;
    // The test does not end the dialog itself here. The window has to close by its own doing, and
    // `closed` tells that from the loop running out of time.
    QObject::connect(peer.window(), &QDialog::finished, &loop, [&] {
      closed = true;
      loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    ASSERT_TRUE(Drop(peer.window(), LocalUrls({root})));
    // Returns when the window has finished or after 120 seconds.
    loop.exec();
    ASSERT_TRUE(dialog.last_outcome().has_value());
    EXPECT_EQ(dialog.last_outcome()->end, DropEnd::kCancelled);
  });
  EXPECT_TRUE(closed);
  EXPECT_EQ(answerer_.unanswered(), 0);
  EXPECT_EQ(answerer_.shown(), 2) << "the window and the notice; no list of what was created";
  // The last of the five files was not reached.
  EXPECT_FALSE(Exists(mirror + "/NewTool4.cpp"));
  const std::string ini = ReadFile(settings_);
  EXPECT_NE(ini.find("from=MyApp\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("to=NewTool\r\n"), std::string::npos) << ini;
}

// With single files the stop takes effect between files: the one being asked about is completed
// and the next is not begun. "Myapp" differs in case from the name in the settings, which is what
// brings up the prompt during a.cpp.
TEST_F(BatchWindow, DroppedFilesStopBeforeTheNextFileAndListNothing) {
  const std::string a = dir_ / "a.cpp", b = dir_ / "b.cpp";
  WriteFile(a, "Myapp\r\n");  // asks: the user asks to stop meanwhile
  WriteFile(b, "MyApp\r\n");
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    answerer_.Then([&](QWidget* prompt) {
      // The stop is asked for in the main window while the prompt is still open; the prompt is
      // then answered with the conversion, so a.cpp has its answer before the stop is confirmed.
      QTest::keyClick(peer.window(), Qt::Key_Escape);
      Item<QPushButton>(prompt, IDC_CONVERT)->click();
    });
    answerer_.Then([](QWidget* box) { Item<QPushButton>(box, shell::kIdYes)->click(); });
    ASSERT_TRUE(Drop(peer.window(), LocalUrls({a, b})));
    ASSERT_TRUE(WaitForDrop(dialog));
    ASSERT_TRUE(dialog.last_outcome().has_value());
    EXPECT_EQ(dialog.last_outcome()->end, DropEnd::kCancelled);
    // One file counts as converted although the drop as a whole ended cancelled.
    EXPECT_EQ(dialog.last_outcome()->converted, 1);
    dialog.EndDialog(2);
  });
  EXPECT_EQ(answerer_.unanswered(), 0) << "no list of created things follows dropped files";
  // Dropped files are converted into a file beside the source with "$" before its name: a.cpp
  // gives $a.cpp, and b.cpp, not reached, gives none.
  EXPECT_EQ(ReadFile(dir_ / "$a.cpp"), "NewTool\r\n");
  EXPECT_FALSE(Exists(dir_ / "$b.cpp"));
}

// A batch cancelled in its second file has created three things: the mirror folder, one whole file
// and one partly written. The cases go through the answers to the list of them. Return pressed at
// once must keep everything, so the removing button cannot be the one that starts with the focus.
TEST_F(BatchWindow, AStoppedBatchListsWhatItCreatedAndRemovesItWhenAsked) {
  const std::string root = dir_ / "MyApp", mirror = dir_ / "NewTool";
  struct Case {
    const char* how;
    std::function<void(QWidget* list)> answer;
    bool removed;
    std::vector<std::string> in_log;
  } cases[] = {
      {"作成したものを削除",
       [](QWidget* w) { Item<QPushButton>(w, IDC_REMOVE_CREATED)->click(); },
       true,
       {"中断: 作成したもの 3 個のうち 3 個を削除しました"}},
      {"閉じる",
       [](QWidget* w) { Item<QPushButton>(w, 2)->click(); },
       false,
       {"中断: 作成したもの 3 個を残しました"}},
      {"Escape",
       [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); },
       false,
       {"中断: 作成したもの 3 個を残しました"}},
      {"Return at once",
       [](QWidget* w) { QTest::keyClick(w->focusWidget(), Qt::Key_Return); },
       false,
       {"中断: 作成したもの 3 個を残しました"}},
      {"a file replaced meanwhile, then 作成したものを削除",
       [&](QWidget* w) {
         // A new file is renamed over a converted one, so the same path now holds something the
         // batch did not make. It must survive the removal, and so must the folder that holds it;
         // of the three things just the partly written file goes.
         WriteFile(mirror + "/other", "mine\r\n");
         std::filesystem::rename(mirror + "/other", mirror + "/NewTool0.cpp");
         Item<QPushButton>(w, IDC_REMOVE_CREATED)->click();
       },
       false,
       {"削除せず残しました (作成後に変更あり): " + mirror + "/NewTool0.cpp",
        "削除せず残しました (作成後に変更あり): " + mirror + "\n",  // it holds the replaced file
        "中断: 作成したもの 3 個のうち 1 個を削除しました"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Each case needs the batch to create the mirror itself, as a folder that was there before
    // would not be among the created things.
    std::filesystem::remove_all(mirror);
    WriteFile(root + "/MyApp0.cpp", "MyApp\r\n");
    WriteFile(root + "/MyApp1.cpp", "MyApp\r\nMyapp\r\n");  // asks; cancelled there
    WriteFile(root + "/MyApp2.cpp", "MyApp\r\n");
    CZandrelApp app(settings_);
    RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
      // Three windows open in this order: the notice, the prompt in MyApp1.cpp, where button 2
      // cancels the batch, and then the list.
      answerer_.Then([](QWidget* notice) { QTest::keyClick(notice, Qt::Key_Return); });
      answerer_.Then([](QWidget* prompt) { Item<QPushButton>(prompt, 2)->click(); });
      QStringList rows;
      QString heading;
      answerer_.Then([&](QWidget* list) {
        EXPECT_EQ(list->objectName(), QStringLiteral("dialog134"));
        heading = Item<QLabel>(list, IDC_CREATED_HEADING)->text();
        auto* tree = Item<QTreeWidget>(list, IDC_CREATED_LIST);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
          // Both columns are joined into one string, the path and the kind, so that a whole row
          // can be compared at once.
          rows << tree->topLevelItem(i)->text(0) + QStringLiteral(" | ") +
                      tree->topLevelItem(i)->text(1);
        }
        if (c.removed) SaveScreenshot(list, "created-list.png");
        c.answer(list);
      });
      ASSERT_TRUE(Drop(peer.window(), LocalUrls({root})));
      ASSERT_TRUE(WaitForDrop(dialog));
      EXPECT_EQ(dialog.last_outcome()->end, DropEnd::kCancelled);
      EXPECT_EQ(heading, QStringLiteral("中断した一括変換が作成したもの: 3 個"));
      // The rows follow the order of creation, folder first. MyApp2.cpp does not appear, since the
      // batch was cancelled before it, and the file it was cancelled in is marked as partly
      // written.
      EXPECT_EQ(rows, QStringList({FromBytes(mirror + " | フォルダ"),
                                   FromBytes(mirror + "/NewTool0.cpp | ファイル"),
                                   FromBytes(mirror + "/NewTool1.cpp | ファイル (書きかけ)")}));
      const std::string log =
          Item<QPlainTextEdit>(peer.window(), IDC_RESULT_LOG)->toPlainText().toStdString();
      // Each expected line is looked for as a part of the pane's text. The folder's line in the
      // last case ends with a line feed, so that the line of the file inside it, which starts with
      // the same path, cannot match in its place.
      for (const std::string& line : c.in_log) EXPECT_NE(log.find(line), std::string::npos) << log;
      // The pane and the log kept by the dialog must agree once the pane's text is converted back
      // to the dialog's form.
      EXPECT_EQ(shell::FromWidgetText(log, shell::Utf8Converter()), dialog.result_log());
      dialog.EndDialog(2);
    });
    EXPECT_EQ(answerer_.unanswered(), 0);
    EXPECT_EQ(Exists(mirror), !c.removed);
    // The partly written file stays when the list is just closed. In the case with the replaced
    // file `removed` is false too, yet this file is gone; the number of expected log lines, three
    // instead of one, tells that case apart.
    EXPECT_EQ(Exists(mirror + "/NewTool1.cpp"), !c.removed && c.in_log.size() == 1);
  }
}

TEST_F(BatchWindow, TheListOfAStoppedBatchAndItsLinesShowNamesWithControlBytesEscaped) {
  // The folder name holds an escape byte and the file names a line feed. Renaming touches just the
  // "MyApp" part, so the control bytes carry over into the names of what is created.
  const std::string root = dir_ / "MyApp\x1b[2K", mirror = dir_ / "NewTool\x1b[2K";
  // The form expected on screen and in the log: the byte 1B is spelled as a backslash, x and two
  // capital hex digits, and the printable "[2K" after it stays.
  const std::string shown = dir_ / "NewTool\\x1B[2K";
  WriteFile(root + "/a\nMyApp0.cpp", "MyApp\r\n");
  WriteFile(root + "/a\nMyApp1.cpp", "MyApp\r\nMyapp\r\n");  // asks; cancelled there
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    answerer_.Then([](QWidget* notice) { QTest::keyClick(notice, Qt::Key_Return); });
    answerer_.Then([](QWidget* prompt) { Item<QPushButton>(prompt, 2)->click(); });
    QStringList rows;
    answerer_.Then([&](QWidget* list) {
      auto* tree = Item<QTreeWidget>(list, IDC_CREATED_LIST);
      for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        rows << tree->topLevelItem(i)->text(0) + QStringLiteral(" | ") +
                    tree->topLevelItem(i)->text(1);
      }
      // A file replaced meanwhile is kept, and said so.
      WriteFile(mirror + "/other", "mine\r\n");
      // The real name is used on disk, with its line feed in it; the escaped form is for display
      // alone.
      std::filesystem::rename(mirror + "/other", mirror + "/a\nNewTool0.cpp");
      Item<QPushButton>(list, IDC_REMOVE_CREATED)->click();
    });
    ASSERT_TRUE(Drop(peer.window(), LocalUrls({root})));
    ASSERT_TRUE(WaitForDrop(dialog));
    // The line feed in the file names is spelled \x0A, so one name stays on one row.
    EXPECT_EQ(rows, QStringList({FromBytes(shown + " | フォルダ"),
                                 FromBytes(shown + "/a\\x0ANewTool0.cpp | ファイル"),
                                 FromBytes(shown + "/a\\x0ANewTool1.cpp | ファイル (書きかけ)")}));
    const std::string log = dialog.result_log();
    EXPECT_NE(
        log.find("削除せず残しました (作成後に変更あり): " + shown + "/a\\x0ANewTool0.cpp\r\n"),
        std::string::npos)
        << log;
    // Not one raw escape byte may be left anywhere in the log. The same cannot be asked of the
    // line feed, which ends the log's own lines.
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
    dialog.EndDialog(2);
  });
}

// Runs the event loop until `done` holds, looking after each few events; false after 120 s.
bool ProcessEventsUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  // A look every 5 ms, which runs between the other events of the loop, so the window goes on
  // working while the test waits.
  look.start(5);
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);
  // A condition that holds already needs no loop. It is evaluated once more on return, so after a
  // timeout the result is the state as it is then.
  if (!done()) loop.exec();
  return done();
}

// The removal of what a stopped batch created runs off the window's thread: the window shows
// its count with 中断 while it runs, and 中断 stops it before its next entry.
TEST_F(BatchWindow, TheRemovalShowsItsCountWhileTheWindowRunsAndStopsAtTheStopButton) {
  const std::string root = dir_ / "MyApp", mirror = dir_ / "NewTool";
  WriteFile(root + "/MyApp0.cpp", "MyApp\r\n");
  WriteFile(root + "/MyApp1.cpp", "MyApp\r\nMyapp\r\n");  // asks; cancelled there
  // Declared outside the lambda, since the file system that holds up the removal refers to it and
  // must not outlive it.
  std::unique_ptr<FileSystem> real = DefaultFileSystem();
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    // The second removal waits: the removal is running, one entry done.
    auto owned = std::make_unique<testing::HeldRemoval>(*real, 2);
    // The dialog takes ownership below; this pointer is kept to steer the removal from the test.
    testing::HeldRemoval* held = owned.get();
    answerer_.Then([](QWidget* notice) { QTest::keyClick(notice, Qt::Key_Return); });
    answerer_.Then([](QWidget* prompt) { Item<QPushButton>(prompt, 2)->click(); });
    answerer_.Then([&](QWidget* list) {
      // Exchanged when the list is already open, so the batch itself has run on the usual file
      // system and just the removal meets the one that waits.
      dialog.UseFileSystem(std::move(owned));
      Item<QPushButton>(list, IDC_REMOVE_CREATED)->click();
    });
    ASSERT_TRUE(Drop(peer.window(), LocalUrls({root})));
    // Events have to run here: the list is opened, answered and closed from the event loop before
    // the removal can start.
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.removal_running(); }));
    held->WaitUntilHeld();
    EXPECT_TRUE(dialog.drop_running()) << "no drop is taken while the removal runs";
    auto* busy = peer.window()->findChild<QLabel*>(QStringLiteral("busy"));
    auto* stop = peer.window()->findChild<QPushButton*>(QStringLiteral("stop"));
    ASSERT_NE(busy, nullptr);
    ASSERT_NE(stop, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return busy->isVisible() && stop->isVisible(); }));
    EXPECT_EQ(busy->text(), QStringLiteral(" 削除中: 0 / 3 (0%) "));
    SaveScreenshot(peer.window(), "removal-busy.png");
    // The click comes before the held entry is let go. The second removal is under way and
    // completes, and the third is not begun: of 3 things 2 are removed and 1 is left, as the two
    // log lines say. In the opposite order the third could be gone before the stop is seen.
    QTest::mouseClick(stop, Qt::LeftButton);
    held->LetGo();
    ASSERT_TRUE(WaitForDrop(dialog));
    EXPECT_FALSE(dialog.removal_running());
    // The count disappears with the end of the removal.
    EXPECT_FALSE(busy->isVisible());
    const std::string log = dialog.result_log();
    EXPECT_NE(log.find("削除を中断しました: 残り 1 個はそのままです\r\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("中断: 作成したもの 3 個のうち 2 個を削除しました\r\n"), std::string::npos)
        << log;
    dialog.EndDialog(2);
  });
  EXPECT_EQ(answerer_.unanswered(), 0);
  EXPECT_TRUE(Exists(mirror)) << "the oldest, not reached, stays";
  // Both files went before the folder that holds them, which had to come last: it can be removed
  // only when it is empty.
  EXPECT_FALSE(Exists(mirror + "/NewTool0.cpp"));
  EXPECT_FALSE(Exists(mirror + "/NewTool1.cpp"));
}

}  // namespace
}  // namespace zandrel::ui::uitest
