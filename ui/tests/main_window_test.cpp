// The main window: start, the closing paths and what each saves, keys, commands and menus.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <csignal>

#include "platform/ini_settings_store.h"
#include "ui/about_dlg.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/tests/ui_test_support.h"

namespace zandrel::ui::uitest {
namespace {

using shell::qt::QtDialogPeer;
using zandrel::testing::ReadFile;
using zandrel::testing::WriteFile;

// Drives the main window the way a user does, with keys, clicks, menu actions and signals, and
// checks what it shows and what ends up in the settings file. Most tests write the settings,
// construct a CZandrelApp and work inside RunApp's callback; two call Run directly because the
// notice they look for comes at start. Modal calls return only when their window closes, so a
// handler is queued in answerer_ before the step that opens one. The application saves when the
// dialog ends, so saved files and app.saved are read after RunApp has returned.
constexpr std::string_view kSettings = "[Rename]\r\nfrom=MyApp\r\nto=NewTool\r\n";

// Keys for a combo box have to go to the edit field inside it, which is the widget that takes the
// text.
QLineEdit* EditOf(QWidget* window, int id) { return Item<QComboBox>(window, id)->lineEdit(); }

// Types `text` into a combo box's edit field as the user does, replacing what it holds.
void Type(QWidget* window, int id, const QString& text) {
  QLineEdit* edit = EditOf(window, id);
  edit->setFocus();
  // Selecting first lets a single Delete empty the field, so the result is right even when `text`
  // is empty or the old value is long.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  // Key events are used instead of setText() so that the field counts as edited by the user.
  QTest::keyClicks(edit, text);
}

// The value of `key` in the settings file's text.
std::string ValueIn(const std::string& ini, const std::string& key) {
  // The line break and the "=" around the key keep a longer key that contains this one from
  // matching. A key on the very first line would not be found.
  const std::size_t at = ini.find("\r\n" + key + "=");
  // A marker, so that an absent key differs from one with an empty value.
  if (at == std::string::npos) return "<missing>";
  // The 3 stands for CR, LF and "=". In "[Rename]\r\nfrom=MyApp\r\n" the match is at 8, the key
  // has 4 letters and the value starts at 15. If no line break follows, the rest of the text is
  // taken.
  const std::size_t start = at + key.size() + 3;
  return ini.substr(start, ini.find("\r\n", start) - start);
}

// Each test gets its own folder and settings file, so names saved by one test cannot reach
// another. Tests that need other contents write over the file before they construct the
// application.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(settings_, std::string(kSettings)); }
  zandrel::testing::TempDir dir_;
  // Needs dir_ to be constructed already, so the two must keep this order.
  std::string settings_ = dir_ / "Zandrel.ini";
  ModalAnswerer answerer_;
};

// Checks the fresh window without touching its contents, then walks Tab forward and back between
// the exit button and the log pane.
TEST_F(MainWindow, StartShowsTheNamesTheReleaseNotesAndFocusesExit) {
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    QWidget* window = peer.window();
    EXPECT_TRUE(peer.HasFocus(1)) << "the exit button has the focus";
    EXPECT_EQ(EditOf(window, IDC_FROM)->text(), QStringLiteral("MyApp"));
    EXPECT_EQ(EditOf(window, IDC_TO)->text(), QStringLiteral("NewTool"));
    EXPECT_EQ(Item<QComboBox>(window, IDC_FROM)->count(), 0) << "lists are never filled";
    // The release notes are put into the widget's form first, because the pane does not keep the
    // line ends of the original text.
    EXPECT_EQ(Item<QPlainTextEdit>(window, IDC_RESULT_LOG)->toPlainText().toStdString(),
              shell::ToWidgetText(ui_text::kReleaseNotes, shell::Utf8Converter()));
    EXPECT_FALSE(Item(window, 2)->isVisible()) << "the hidden Cancel button";
    QTest::keyClick(Item(window, 1), Qt::Key_Tab);
    EXPECT_TRUE(peer.HasFocus(IDC_RESULT_LOG)) << "Tab skips the hidden button";
    QTest::keyClick(Item(window, IDC_RESULT_LOG), Qt::Key_Backtab);
    EXPECT_TRUE(peer.HasFocus(1));
    dialog.EndDialog(2);
  });
}

struct ClosingPath {
  const char* how;
  std::function<void(CZandrelDlg&, QtDialogPeer&)> close;
  // Tells whether this way out reads the boxes. If it does not, the file is written all the same,
  // with the names that were loaded at start.
  bool typed_names_saved;
  bool type_first = true;
};

// Types new names, leaves the window in one of eight ways and reads the file back. The ways that
// act as the exit button keep the typed names; Escape, the close box, the system menu and SIGTERM
// drop them. Saving must succeed in both groups, so an unchanged name does not mean that saving
// was left out.
TEST_F(MainWindow, EveryClosingPathSavesWhatItShould) {
  const ClosingPath paths[] = {
      {"the exit button",
       [](CZandrelDlg&, QtDialogPeer& p) { Item<QPushButton>(p.window(), 1)->click(); }, true},
      {"Alt+E",
       [](CZandrelDlg&, QtDialogPeer& p) {
         QTest::keyClick(p.window(), Qt::Key_E, Qt::AltModifier);
       },
       true},
      {"Return in a combo box",
       [](CZandrelDlg&, QtDialogPeer& p) {
         // Return in a combo box presses the default button, so it counts as leaving through the
         // exit button.
         QTest::keyClick(EditOf(p.window(), IDC_FROM), Qt::Key_Return);
       },
       true},
      {"Space on the exit button",
       [](CZandrelDlg&, QtDialogPeer& p) {
         Item(p.window(), 1)->setFocus();
         QTest::keyClick(Item(p.window(), 1), Qt::Key_Space);
       },
       true},
      {"Escape",
       [](CZandrelDlg&, QtDialogPeer& p) {
         QTest::keyClick(EditOf(p.window(), IDC_TO), Qt::Key_Escape);
       },
       false},
      {"the title bar's close box", [](CZandrelDlg&, QtDialogPeer& p) { p.window()->close(); },
       false},
      {"the system menu's close",
       [](CZandrelDlg& d, QtDialogPeer&) { d.OnSysCommand(shell::kScClose); }, false},
      {"a termination request (SIGTERM)",
       [](CZandrelDlg&, QtDialogPeer&) { ASSERT_EQ(std::raise(SIGTERM), 0); }, false},
  };
  for (const ClosingPath& path : paths) {
    SCOPED_TRACE(path.how);
    // An earlier pass may have saved Foo and Bar, so the starting names are put back for each
    // path.
    WriteFile(settings_, std::string(kSettings));
    CZandrelApp app(settings_);
    RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
      if (path.type_first) {
        Type(peer.window(), IDC_FROM, QStringLiteral("Foo"));
        Type(peer.window(), IDC_TO, QStringLiteral("Bar"));
      } else {
        ASSERT_TRUE(peer.HasFocus(1));
      }
      path.close(dialog, peer);
      // Some ways close the window at once and others only on a later turn of the event loop. Only
      // the latter need the loop below.
      if (peer.window()->isVisible()) {
        // A mnemonic clicks with a short animation: let it end.
        QEventLoop loop;
        // The window was still visible a moment ago and nothing has run since, so its finished
        // signal cannot have been missed.
        QObject::connect(peer.window(), &QDialog::finished, &loop, &QEventLoop::quit);
        // A limit of five seconds, so a way out that fails to close the window makes the test fail
        // instead of hanging it.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
      }
    });
    // The optional gets its value when the application saves, which happens after the dialog has
    // ended.
    ASSERT_TRUE(app.saved.has_value());
    EXPECT_EQ(*app.saved, SaveResult::kSaved);
    const std::string ini = ReadFile(settings_);
    EXPECT_EQ(ValueIn(ini, "from"), path.typed_names_saved ? "Foo" : "MyApp");
    EXPECT_EQ(ValueIn(ini, "to"), path.typed_names_saved ? "Bar" : "NewTool");
    // The settings in memory must agree with the file, not only the text that was written.
    EXPECT_EQ(app.settings.from, path.typed_names_saved ? "Foo" : "MyApp");
  }
}

// Sends SIGTERM while another modal window stands over the main one. The upper window must end as
// if dismissed, so that the call that opened it returns, and then the main window must close and
// save.
TEST_F(MainWindow, ATerminationRequestEndsTheWindowsOverTheMainWindowFirst) {
  struct Over {
    const char* what;
    std::function<int(CZandrelDlg&)> open;  // returns when the window over the main one ended
    // The about box reports a cancel and the question a No. The notice has one button only, so it
    // returns that button's 1.
    int ended_with;
  } overs[] = {
      {"the about box", [](CZandrelDlg&) { return CAboutDlg().DoModal(); }, shell::IDCANCEL},
      {"a notice",
       [](CZandrelDlg&) { return shell::AfxMessageBox("notice", shell::MessageBoxButtons::kOk); },
       1},
      {"a question",
       [](CZandrelDlg&) {
         return shell::AfxMessageBox("question", shell::MessageBoxButtons::kYesNo);
       },
       shell::kIdNo},
  };
  for (const Over& over : overs) {
    SCOPED_TRACE(over.what);
    // The names start out empty, so the "MyApp" found in the file at the end can only come from
    // this run.
    WriteFile(settings_, "[Rename]\r\nfrom=\r\nto=\r\n");
    CZandrelApp app(settings_);
    // Not a result that any of the three windows is expected to give, so it shows if the call
    // never came back.
    int ended = -100;
    RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
      dialog.SetDlgItemText(IDC_FROM, "MyApp");
      // Takes the control's text into the dialog's data. A termination request does not read the
      // boxes, so without this step the name set above would not be saved.
      dialog.UpdateData(true);
      // Runs once the upper window is open, so the signal arrives while its modal loop is waiting.
      answerer_.Then([](QWidget*) { ASSERT_EQ(std::raise(SIGTERM), 0); });
      // Blocks until the upper window has ended. The handler never closes it, so only the
      // termination request can.
      ended = over.open(dialog);
      // The main window may close on a later turn of the loop, so the test gives it up to five
      // seconds.
      if (peer.window()->isVisible()) {
        QEventLoop loop;
        QObject::connect(peer.window(), &QDialog::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
      }
      EXPECT_FALSE(peer.window()->isVisible()) << "the main window closed as well";
    });
    EXPECT_EQ(ended, over.ended_with);
    EXPECT_EQ(answerer_.unanswered(), 0);
    EXPECT_EQ(ValueIn(ReadFile(settings_), "from"), "MyApp");
  }
}

// The log pane is a text editor inside a dialog: Return has to stay with it and not press the
// default button, while Tab has to move the focus and not be typed.
TEST_F(MainWindow, ReturnInTheLogPaneBreaksTheLineAndTabMovesOn) {
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    auto* log = Item<QPlainTextEdit>(peer.window(), IDC_RESULT_LOG);
    log->setFocus();
    log->moveCursor(QTextCursor::Start);
    // Counted beforehand, since the pane already shows the release notes.
    const int blocks = log->blockCount();
    QTest::keyClick(log, Qt::Key_Return);
    EXPECT_EQ(log->blockCount(), blocks + 1);
    EXPECT_TRUE(peer.window()->isVisible());
    QTest::keyClick(log, Qt::Key_Tab);
    EXPECT_TRUE(peer.HasFocus(IDC_TO)) << "Tab goes to the next control in template order";
    EXPECT_FALSE(log->toPlainText().contains('\t'));
    dialog.EndDialog(2);
  });
}

// A widget cannot show such bytes exactly, so text read back from it would spoil them. A box the
// user left alone must therefore yield its original bytes, and only an edited one the text of its
// widget.
TEST_F(MainWindow, BytesThatAreNotUtf8SurviveUnlessEdited) {
  // The literal is broken before "App" because the A would otherwise be read as one more digit of
  // the hex escape.
  const std::string odd =
      "[Rename]\r\nfrom=My\xFF\xFE"
      "App\r\nto=New\x81\x40Tool\r\n";
  struct Case {
    const char* how;
    bool edit_to;
  } cases[] = {{"left alone", false}, {"to edited", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    WriteFile(settings_, odd);
    CZandrelApp app(settings_);
    RunApp(app, answerer_, [&](CZandrelDlg&, QtDialogPeer& peer) {
      // Only the "to" box is edited. The check on "from" then shows that editing one box does not
      // cost the other its original bytes.
      if (c.edit_to) Type(peer.window(), IDC_TO, QStringLiteral("Bar"));
      Item<QPushButton>(peer.window(), 1)->click();  // OK reads every control
    });
    const std::string ini = ReadFile(settings_);
    EXPECT_EQ(ValueIn(ini, "from"),
              "My\xFF\xFE"
              "App");
    EXPECT_EQ(ValueIn(ini, "to"), c.edit_to ? "Bar" : "New\x81\x40Tool");
  }
}

// Names must not be cut on the way into the window nor on the way back. The "from" box is left
// alone and the "to" box is edited, so both ways of reading a name are covered.
TEST_F(MainWindow, NamesWiderThanTheirBoxesAreShownAndReadBackWhole) {
  // More than the 32767 characters that a QLineEdit holds by default, so a box left at that limit
  // would cut the name.
  const std::string wide(40000, 'W');
  WriteFile(settings_, "[Rename]\r\nfrom=" + wide + "\r\nto=x" + wide + "\r\n");
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    EXPECT_EQ(EditOf(peer.window(), IDC_FROM)->text().size(), 40000);
    // An edit at the end makes the window's own text the one read back.
    QLineEdit* to = EditOf(peer.window(), IDC_TO);
    to->setFocus();
    // The argument false moves the cursor without selecting; with the text selected, the next key
    // would replace it.
    to->end(false);
    QTest::keyClick(to, Qt::Key_Y);
    // Return leaves through the exit button, so the boxes are read and the settings kept.
    QTest::keyClick(to, Qt::Key_Return);
    (void)dialog;
  });
  EXPECT_EQ(app.settings.from, wide);
  EXPECT_EQ(app.settings.to, "x" + wide + "y");
}

// Goes through the menu bar from left to right, then opens help in four ways, and ends with a
// command number that has no handler.
TEST_F(MainWindow, MenuCommandsAndTheHelpButton) {
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    QWidget* window = peer.window();
    auto* bar = window->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    // "参照" sits on the bar itself and opens the viewer at once.
    QAction* view = bar->actions().at(0);
    EXPECT_EQ(view->text(), QStringLiteral("参照"));
    // An item without a menu of its own acts as a command as soon as it is chosen.
    EXPECT_EQ(view->menu(), nullptr);
    // Stays at -1 if the viewer never opens, which differs from a viewer with an empty list.
    int rows = -1;
    // Queued before the trigger below, which does not return until the viewer has closed.
    answerer_.Then([&](QWidget* viewer) {
      rows = Item<QTreeWidget>(viewer, IDC_FILE_TYPES)->topLevelItemCount();
      QTest::keyClick(viewer, Qt::Key_Escape);
    });
    view->trigger();
    EXPECT_EQ(rows, 26);
    // "バージョン情報" opens the about box.
    // The options drop-down stands between "参照" and "ヘルプ", the last item of the bar.
    ASSERT_EQ(bar->actions().size(), 3);
    EXPECT_EQ(bar->actions().at(1)->text(), QStringLiteral("オプション"));
    EXPECT_NE(bar->actions().at(1)->menu(), nullptr);
    QMenu* help = bar->actions().at(2)->menu();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(bar->actions().at(2)->text(), QStringLiteral("ヘルプ"));
    QString caption;
    answerer_.Then([&](QWidget* about) {
      caption = about->windowTitle();
      Item<QPushButton>(about, 1)->click();
    });
    // The action is looked up by its object name, so the check does not depend on the wording of
    // the menu.
    window->findChild<QAction*>(QStringLiteral("item57664"))->trigger();
    EXPECT_EQ(caption, QStringLiteral("Zandrelのﾊﾞｰｼﾞｮﾝ情報"));
    // "目次" and the "?" button open the same help window.
    const struct {
      const char* how;
      std::function<void()> open;
    } helps[] = {
        {"目次", [&] { window->findChild<QAction*>(QStringLiteral("item57667"))->trigger(); }},
        {"?", [&] { Item<QPushButton>(window, ID_HELP_FINDER)->click(); }},
        {"F1", [&] { QTest::keyClick(Item(window, 1), Qt::Key_F1); }},
        {"F1 on the menu bar",
         [&] {
           QTest::keyClick(Item(window, 1), Qt::Key_F10);
           // F10 has moved the focus to the menu bar, so the key goes to whatever has the focus
           // now and not to the exit button.
           QTest::keyClick(window->focusWidget(), Qt::Key_F1);
         }},
    };
    for (const auto& open : helps) {
      SCOPED_TRACE(open.how);
      // The help window may be left over, hidden, from an earlier opening. Hiding it first makes
      // sure that finding it visible is the work of this opening.
      if (QDialog* old = Backend().help_window()) old->hide();
      open.open();
      QDialog* help_window = Backend().help_window();
      ASSERT_NE(help_window, nullptr);
      EXPECT_TRUE(help_window->isVisible());
      const auto* browser = help_window->findChild<QTextBrowser*>();
      ASSERT_NE(browser, nullptr);
      EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("全置換")));
      help_window->hide();
    }
    // A command nobody handles does nothing.
    const int shown = answerer_.shown();
    dialog.SendCommand(12345);
    EXPECT_EQ(answerer_.shown(), shown);
    EXPECT_TRUE(window->isVisible());
    dialog.EndDialog(2);
  });
}

// The help window, opened by the "?" button, for a person to look at.
TEST_F(MainWindow, ScreenshotOfTheHelpWindow) {
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    Item<QPushButton>(peer.window(), ID_HELP_FINDER)->click();
    QDialog* help_window = Backend().help_window();
    ASSERT_NE(help_window, nullptr);
    ASSERT_TRUE(help_window->isVisible());
    // Creates the folder with its parents if needed, since saving the picture does not.
    QDir().mkpath(QStringLiteral(ZANDREL_SCREENSHOTS));
    EXPECT_TRUE(help_window->grab().save(QStringLiteral(ZANDREL_SCREENSHOTS "/help.png")));
    help_window->hide();
    dialog.EndDialog(2);
  });
}

// Sends system commands straight to the dialog. The numbers tried are both ends of the range and
// two between them, followed by two of the system's own commands, which must still reach the
// window.
TEST_F(MainWindow, SystemCommandsSixteenToThirtyOneOpenTheAboutBox) {
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    for (const int id : {16, 17, 24, 31}) {
      SCOPED_TRACE(id);
      bool opened = false;
      answerer_.Then([&](QWidget* about) {
        // The object name identifies the dialog, so another window opened by mistake would not
        // pass.
        opened = about->objectName() == QStringLiteral("dialog100");
        QTest::keyClick(about, Qt::Key_Escape);
      });
      // Returns after the about box has closed, so `opened` is already set when it is checked.
      dialog.OnSysCommand(id);
      EXPECT_TRUE(opened);
    }
    // A number that opened nothing would leave its handler in the queue.
    EXPECT_EQ(answerer_.unanswered(), 0);
    // The system's own commands work as usual.
    dialog.OnSysCommand(shell::kScMinimize);
    EXPECT_TRUE(peer.window()->isMinimized());
    dialog.OnSysCommand(shell::kScRestore);
    EXPECT_FALSE(peer.window()->isMinimized());
    EXPECT_TRUE(peer.window()->isVisible());
    dialog.EndDialog(2);
  });
}

// Takes the keyboard route through the system menu. Two windows are answered in turn: the menu, in
// which A picks the entry, and then the about box.
TEST_F(MainWindow, AltSpaceThenAOpensTheAboutBox) {
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    bool opened = false;
    QStringList items;
    QEventLoop loop;
    // Ends the wait after ten seconds if the menu or the about box never comes, so the checks
    // below fail instead of the test hanging.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    answerer_.Then([&](QWidget* menu) {
      // The entries are copied while the menu is open, for the check on their wording further
      // down.
      for (QAction* action : static_cast<QMenu*>(menu)->actions()) items << action->text();
      QTest::keyClick(menu, Qt::Key_A);
    });
    answerer_.Then([&](QWidget* about) {
      opened = about->objectName() == QStringLiteral("dialog100");
      QTest::keyClick(about, Qt::Key_Return);
      // Queued, because quit() has no effect on a loop that is not running yet, and this handler
      // might run before the loop is entered.
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTest::keyClick(Item(peer.window(), 1), Qt::Key_Space, Qt::AltModifier);
    // The menu answers on a later turn of the loop: run it until the about box has come and gone.
    loop.exec();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(items.contains(QStringLiteral("Zandrel のﾊﾞｰｼﾞｮﾝ情報(&A)...")));
    EXPECT_TRUE(peer.window()->isVisible());
    dialog.EndDialog(2);
  });
}

// The program must say at start that the file could not be read, go on with a usable window, and
// leave the file alone at exit.
TEST_F(MainWindow, ASettingsFileThatCannotBeReadIsNamedAtStart) {
  // One byte over the size a settings file may have.
  WriteFile(settings_, "[Rename]\r\n" + std::string(kMaxSettingsFileSize, ';'));
  CZandrelApp app(settings_);
  QString text;
  // Run is called directly here, so the main window takes the first place in the queue; its
  // handler only has to use up that place.
  answerer_.Then([](QWidget*) {});  // the main window
  answerer_.Then([&](QWidget* notice) {
    text = static_cast<QMessageBox*>(notice)->text();
    QTest::keyClick(notice, Qt::Key_Return);
    // The main window is closed by a queued call, so that the notice, which is still open at this
    // point, can finish first.
    QMetaObject::invokeMethod(
        qApp, [&app] { app.m_pMainWnd->EndDialog(2); }, Qt::QueuedConnection);
  });
  app.Run(Backend());
  EXPECT_TRUE(text.startsWith(QStringLiteral("設定ファイルを読めません"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromStdString(settings_))) << text.toStdString();
  EXPECT_EQ(answerer_.unanswered(), 0);
  EXPECT_EQ(answerer_.shown(), 2) << "the window and the notice; none at exit";
  // No save was tried. Saving would have replaced the unread contents.
  EXPECT_FALSE(app.saved.has_value()) << "the file it could not read is left as it is";
}

// Closes the window normally with a settings path that cannot be created. The failure is then
// reported in a notice after the main window has ended.
TEST_F(MainWindow, SettingsThatCannotBeWrittenGetANoticeAtExit) {
  // A plain file where the path needs a folder makes the write fail whatever rights the user has,
  // which a read-only folder would not do for root.
  WriteFile(dir_ / "file", "not a folder");
  const std::string unwritable = dir_ / "file/Zandrel.ini";
  CZandrelApp app(unwritable);
  // Declared outside the callback because the notice comes after the callback has returned, when
  // the settings are saved.
  QString text;
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer&) {
    // Queued just before the dialog ends, so it is ready for the notice that saving brings up.
    answerer_.Then([&](QWidget* box) {
      text = static_cast<QMessageBox*>(box)->text();
      QTest::keyClick(box, Qt::Key_Return);
    });
    dialog.EndDialog(1);
  });
  ASSERT_TRUE(app.saved.has_value());
  EXPECT_EQ(*app.saved, SaveResult::kFailed);
  EXPECT_TRUE(text.startsWith(QStringLiteral("設定ファイルを書き込めません:")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromStdString(unwritable)));
}

// The same failed write as in a normal exit, but during a termination. A notice would hold the
// program up until someone answered it, so the reason goes to stderr.
TEST_F(MainWindow, ATerminationRequestWithSettingsThatCannotBeWrittenEndsWithTheReasonOnStderr) {
  WriteFile(dir_ / "file", "not a folder");
  const std::string unwritable = dir_ / "file/Zandrel.ini";
  CZandrelApp app(unwritable);
  int notices = 0;
  ::testing::internal::CaptureStderr();
  RunApp(app, answerer_, [&](CZandrelDlg&, QtDialogPeer& peer) {
    // A notice that opens all the same is counted and closed, so that the test ends.
    answerer_.Then([&](QWidget* box) {
      ++notices;
      QTest::keyClick(box, Qt::Key_Return);
    });
    QEventLoop loop;
    // Connected before the signal is raised, so the end of the window cannot slip by unnoticed;
    // the timer after it limits the wait to five seconds.
    QObject::connect(peer.window(), &QDialog::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    loop.exec();
  });
  // Read after RunApp, because the settings are saved, and the message written, only once the
  // window has gone.
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(app.saved.has_value());
  EXPECT_EQ(*app.saved, SaveResult::kFailed);
  EXPECT_EQ(notices, 0) << "no notice waits for an answer while the program ends";
  EXPECT_EQ(answerer_.shown(), 1) << "the main window alone was shown";
  EXPECT_NE(err.find("設定ファイルを書き込めません:"), std::string::npos) << err;
  EXPECT_NE(err.find(unwritable), std::string::npos) << err;
}

// A missing help file must give one notice that names it, even if help is asked for again while
// that notice is open.
TEST_F(MainWindow, AHelpFileThatCannotBeOpenedGetsANotice) {
  CZandrelApp app(settings_);
  // Set before the application runs and pointing to a file that was never created.
  app.SetHelpFilePath(dir_ / "missing.html");
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    QString text;
    answerer_.Then([&](QWidget* box) {
      text = static_cast<QMessageBox*>(box)->text();
      // Help asked for again while its notice is open (F1 held down) opens no second one.
      app.OnHelpFinder();
      QTest::keyClick(box, Qt::Key_Return);
    });
    Item<QPushButton>(peer.window(), ID_HELP_FINDER)->click();
    EXPECT_TRUE(text.contains(QStringLiteral("missing.html"))) << text.toStdString();
    // The one handler was used, so the notice really opened and did not just fail to appear twice.
    EXPECT_EQ(answerer_.unanswered(), 0);
    dialog.EndDialog(2);
  });
  EXPECT_EQ(answerer_.shown(), 2) << "the window and one notice";
}

// Uses the notice for an empty FROM to look at the caption of message boxes. The executable is the
// test program here, so its name is the one expected.
TEST_F(MainWindow, TheNoticeIsCaptionedWithTheExecutablesName) {
  WriteFile(settings_, "[Rename]\r\nfrom=\r\nto=NewTool\r\n");
  WriteFile(dir_ / "a.cpp", "x\r\n");
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    QString caption, text;
    answerer_.Then([&](QWidget* box) {
      caption = box->windowTitle();
      text = static_cast<QMessageBox*>(box)->text();
      QTest::keyClick(box, Qt::Key_Return);
    });
    // The window accepts the drop, since the file itself is suitable; the missing name is found
    // only when the drop is handled.
    ASSERT_TRUE(Drop(peer.window(), LocalUrls({dir_ / "a.cpp"})));
    ASSERT_TRUE(WaitForDrop(dialog));
    EXPECT_EQ(caption, QStringLiteral("ui_tests"));
    EXPECT_EQ(text, QStringLiteral("置換文字列を指定してください。"));
    EXPECT_FALSE(zandrel::testing::Exists(dir_ / "$a.cpp"));
    dialog.EndDialog(2);
  });
}

// A drop refused before it begins (no FROM, a separator in TO) leaves the log pane as it was.
TEST_F(MainWindow, ARefusedDropLeavesTheLogAsItWas) {
  // Each row spoils one name only, so the refusal can be put down to that name.
  const struct {
    const char* label;
    const char* settings;
  } cases[] = {
      {"no FROM", "[Rename]\r\nfrom=\r\nto=NewTool\r\n"},
      {"a separator in TO", "[Rename]\r\nfrom=MyApp\r\nto=New/Tool\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteFile(settings_, c.settings);
    WriteFile(dir_ / "a.cpp", "MyApp\r\n");
    CZandrelApp app(settings_);
    RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
      auto* log = Item<QPlainTextEdit>(peer.window(), IDC_RESULT_LOG);
      const QString before = log->toPlainText();
      // Makes sure the pane holds the release notes, so that an unchanged text is not simply an
      // empty one.
      ASSERT_TRUE(before.contains(QStringLiteral("0.6版")));
      answerer_.Then([](QWidget* notice) { QTest::keyClick(notice, Qt::Key_Return); });
      ASSERT_TRUE(Drop(peer.window(), LocalUrls({dir_ / "a.cpp"})));
      ASSERT_TRUE(WaitForDrop(dialog));
      // Comparing the whole text shows that the pane was neither cleared nor given a line. It is
      // emptied only for a drop that really begins.
      EXPECT_EQ(log->toPlainText(), before);
      EXPECT_FALSE(zandrel::testing::Exists(dir_ / "$a.cpp"));
      dialog.EndDialog(2);
    });
    EXPECT_EQ(answerer_.unanswered(), 0);
  }
}

// Draws the "?" button into an image and compares pixels, because a missing frame would not show
// in the widget's properties.
TEST_F(MainWindow, TheHelpButtonShowsItsFrame) {
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    auto* help = Item<QPushButton>(peer.window(), ID_HELP_FINDER);
    const QImage image = help->grab().toImage();
    // The points compared lie two pixels in from the edge, so a picture hardly wider than that
    // would have no face left to compare.
    ASSERT_GT(image.width(), 4);
    // The frame's pixels stand apart from the button's face just inside it, on every side.
    const int w = image.width(), h = image.height();
    // A point on each edge and one two pixels further in, at the middle of the side. With a width
    // of 20 the right side compares column 19 with column 17.
    const struct {
      QPoint edge, inside;
    } sides[] = {{{w / 2, 0}, {w / 2, 2}},
                 {{0, h / 2}, {2, h / 2}},
                 {{w - 1, h / 2}, {w - 3, h / 2}},
                 {{w / 2, h - 1}, {w / 2, h - 3}}};
    for (const auto& side : sides) {
      EXPECT_NE(image.pixel(side.edge), image.pixel(side.inside))
          << side.edge.x() << "," << side.edge.y();
    }
    QDir().mkpath(QStringLiteral(ZANDREL_SCREENSHOTS));
    // Enlarged four times, since the button is small; the picture is only for looking at and its
    // saving is not checked.
    image.scaled(w * 4, h * 4).save(QStringLiteral(ZANDREL_SCREENSHOTS "/help-button.png"));
    dialog.EndDialog(2);
  });
}

// Makes the backend find no Japanese font and expects a single notice that names the package to
// install. The notice comes at start, so Run is called directly and the main window has its own
// place in the queue.
TEST_F(MainWindow, AMissingJapaneseFontIsSaidOnceAtStart) {
  EXPECT_TRUE(Backend().HasJapaneseFont()) << "fonts-ipafont-gothic is installed here";
  // Replaces the lookup of font families with one that finds none. The real lookup was checked
  // first, so the notice comes from this line and not from the machine.
  Backend().japanese_families = [] { return QStringList(); };
  CZandrelApp app(settings_);
  QString text;
  answerer_.Then([](QWidget*) {});  // the main window
  answerer_.Then([&](QWidget* notice) {
    text = static_cast<QMessageBox*>(notice)->text();
    QTest::keyClick(notice, Qt::Key_Return);
    // Posted rather than called, so the notice closes before the main window under it.
    QMetaObject::invokeMethod(
        qApp, [&app] { app.m_pMainWnd->EndDialog(2); }, Qt::QueuedConnection);
  });
  app.Run(Backend());
  // The backend is shared by the tests, so the real lookup has to be put back, or later tests
  // would get this notice too.
  Backend().japanese_families = nullptr;
  EXPECT_TRUE(text.startsWith(QStringLiteral("No Japanese font was found"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("fonts-ipafont-gothic"))) << text.toStdString();
  EXPECT_EQ(answerer_.shown(), 2) << "the window and one notice";
  EXPECT_EQ(answerer_.unanswered(), 0);
}

// A drop that does begin clears the release notes first. A folder is used because its notice halts
// the drop at a moment when the pane can be read.
TEST_F(MainWindow, ADropStartsOnAnEmptyLogPane) {
  const std::string root = dir_ / "MyApp";
  WriteFile(root + "/MyApp.cpp", "MyApp\r\n");
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    auto* log = Item<QPlainTextEdit>(peer.window(), IDC_RESULT_LOG);
    ASSERT_TRUE(log->toPlainText().contains(QStringLiteral("0.6版")));
    QString during;
    answerer_.Then([&](QWidget* notice) {
      // Read while the notice is open, so this is the pane after clearing and before the batch has
      // written to it.
      during = log->toPlainText();
      QTest::keyClick(notice, Qt::Key_Return);
    });
    ASSERT_TRUE(Drop(peer.window(), LocalUrls({root})));
    ASSERT_TRUE(WaitForDrop(dialog));
    EXPECT_EQ(during, QString()) << "the folder notice comes before any line of this drop";
    EXPECT_TRUE(log->toPlainText().startsWith(QStringLiteral("#変換結果#")))
        << log->toPlainText().toStdString();
    dialog.EndDialog(2);
  });
}

// The log pane shows a name's CR LF escaped: the name stays on its line, the log's lines stay.
TEST_F(MainWindow, TheLogPaneShowsANameHoldingCrLfOnItsLine) {
  // The same name twice: as it is on disk, and as the pane must show it, with each of the two
  // characters as a backslash, an x and two digits.
  const std::string raw = "cr\r\nlf", shown = "cr\\x0D\\x0Alf";
  WriteFile(dir_ / (raw + "MyApp.cpp"), "MyApp\r\n");
  // Here the folder carries the odd name and the file in it a plain one, so the line that names
  // the new folder is the one put to the test.
  WriteFile(dir_ / ("MyApp" + raw + "/a.cpp"), "MyApp\r\n");
  const struct {
    const char* what;
    // The whole text of the pane is compared, so an extra line break anywhere would fail. For the
    // folder, the count of 2 takes in the new folder and the one file in it.
    std::string path;
    std::string lines;  // the pane's text
    bool notice;        // the folder's notice comes first
  } cases[] = {
      {"a file", dir_ / (raw + "MyApp.cpp"),
       "#変換結果#\n" + shown + "MyApp.cpp->$" + shown +
           "MyApp.cpp 1個変換しました\n変換終了しました\n",
       false},
      {"a folder", dir_ / ("MyApp" + raw),
       "#変換結果#\n【ﾌｫﾙﾀﾞ一括変換】\n" + dir_.path() + "/NewTool" + shown +
           "\n2個のファイル(フォルダ)を作成しました\n変換終了しました\n",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CZandrelApp app(settings_);
    RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
      // Only a folder brings up a notice. A handler queued for the plain file would be left over
      // and fail the count after the run.
      if (c.notice) {
        answerer_.Then([](QWidget* notice) { QTest::keyClick(notice, Qt::Key_Return); });
      }
      ASSERT_TRUE(Drop(peer.window(), LocalUrls({c.path})));
      ASSERT_TRUE(WaitForDrop(dialog));
      const QString pane = Item<QPlainTextEdit>(peer.window(), IDC_RESULT_LOG)->toPlainText();
      EXPECT_EQ(pane.toStdString(), c.lines);
      dialog.EndDialog(2);
    });
    EXPECT_EQ(answerer_.unanswered(), 0);
  }
}

// Keys pressed in turn on the main window, each with its modifiers.
using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;

// Presses `keys` in turn where the focus is in a fresh main window, with `answer` queued for the
// window they open (if any); then runs `check` on the window and its menu bar, and checks that
// the window is still open and nothing is left unanswered.
void PressOnTheMenuBar(CZandrelApp& app, ModalAnswerer& answerer, const Keys& keys,
                       const std::function<void(QWidget*)>& answer,
                       const std::function<void(QtDialogPeer&, QMenuBar*)>& check) {
  // The keys go in one at a time, each to the widget that has the focus at that moment, since F10
  // or Alt moves it to the menu bar and Escape brings it back.
  RunApp(app, answerer, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    QWidget* window = peer.window();
    ASSERT_TRUE(peer.HasFocus(1));
    // An empty `answer` means that no window is expected to open.
    if (answer) answerer.Then(answer);
    for (const auto& [key, modifiers] : keys) {
      QWidget* focus = window->focusWidget();
      // Without a focus widget the key goes to the window itself, so a key is never sent to a null
      // widget.
      QTest::keyClick(focus ? focus : window, key, modifiers);
      // Lets the effects of this key, such as a drop-down or its queued answer, happen before the
      // next key is pressed.
      QCoreApplication::processEvents();
    }
    // Called while the window is still open, because it looks at the focus and at the highlighted
    // item.
    check(peer, peer.menu_bar());
    EXPECT_TRUE(window->isVisible()) << "no key in the menu closes the window";
    dialog.EndDialog(2);
  });
  EXPECT_EQ(answerer.unanswered(), 0);
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

// Three ways to enter the menu bar and leave it again without choosing anything. The highlight
// must go and the focus return to where it was before.
TEST_F(MainWindow, KeysThatLeaveTheMenuBarGiveTheFocusBack) {
  const struct {
    const char* how;
    Keys keys;
  } cases[] = {
      {"Alt, Escape", {{Qt::Key_Alt, kNone}, {Qt::Key_Escape, kNone}}},
      {"F10, F10", {{Qt::Key_F10, kNone}, {Qt::Key_F10, kNone}}},
      {"Alt, Alt", {{Qt::Key_Alt, kNone}, {Qt::Key_Alt, kNone}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    CZandrelApp app(settings_);
    PressOnTheMenuBar(app, answerer_, c.keys, nullptr, [](QtDialogPeer& peer, QMenuBar* bar) {
      EXPECT_EQ(bar->activeAction(), nullptr);
      EXPECT_TRUE(peer.HasFocus(1)) << "the focus is back on the exit button";
    });
  }
}

// Entering the bar highlights its first item. The last case goes on to press a letter that matches
// no item and Tab; neither may move the highlight or take the focus off the bar.
TEST_F(MainWindow, KeysThatEnterTheMenuBarHighlightItsFirstItem) {
  const struct {
    const char* how;
    Keys keys;
  } cases[] = {
      {"F10", {{Qt::Key_F10, kNone}}},
      {"Alt", {{Qt::Key_Alt, kNone}}},
      {"F10, a letter, Tab: the bar keeps them",
       {{Qt::Key_F10, kNone}, {Qt::Key_A, kNone}, {Qt::Key_Tab, kNone}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    CZandrelApp app(settings_);
    PressOnTheMenuBar(app, answerer_, c.keys, nullptr, [](QtDialogPeer&, QMenuBar* bar) {
      ASSERT_NE(bar->activeAction(), nullptr);
      EXPECT_EQ(bar->activeAction()->text(), QStringLiteral("参照"));
      EXPECT_TRUE(bar->hasFocus());
    });
  }
}

// The first item has no drop-down, so Return runs it at once and Down, with nothing to open,
// changes nothing. The bar is left afterwards, with no item highlighted.
TEST_F(MainWindow, ReturnOnTheMenuBarOpensTheViewer) {
  const struct {
    const char* how;
    Keys keys;
  } cases[] = {
      {"Alt, Return", {{Qt::Key_Alt, kNone}, {Qt::Key_Return, kNone}}},
      {"Alt, Down, Return", {{Qt::Key_Alt, kNone}, {Qt::Key_Down, kNone}, {Qt::Key_Return, kNone}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    CZandrelApp app(settings_);
    bool viewer = false;
    const auto answer = [&](QWidget* w) {
      // Noted by object name, so that only the file type viewer counts; the Escape that follows
      // closes it and lets the keys' handling go on.
      viewer = w->objectName() == QStringLiteral("dialog132");
      QTest::keyClick(w, Qt::Key_Escape);
    };
    PressOnTheMenuBar(app, answerer_, c.keys, answer, [&](QtDialogPeer&, QMenuBar* bar) {
      EXPECT_TRUE(viewer);
      EXPECT_EQ(bar->activeAction(), nullptr);
    });
  }
}

// Starts on the first item, which has no drop-down. Right goes to the second item, and Left goes
// round the end to the last one. Both of those have a drop-down, which must open by itself.
TEST_F(MainWindow, AnArrowOnTheMenuBarOpensTheNextDropDownAndEscapeLeavesIt) {
  const struct {
    const char* how;
    Keys keys;
    QString opened;  // the drop-down opened and the bar's item highlighted
  } cases[] = {
      {"F10, Right", {{Qt::Key_F10, kNone}, {Qt::Key_Right, kNone}}, "オプション"},
      {"F10, Left", {{Qt::Key_F10, kNone}, {Qt::Key_Left, kNone}}, "ヘルプ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    CZandrelApp app(settings_);
    QString popup;
    const auto answer = [&](QWidget* menu) {
      auto* open = static_cast<QMenu*>(menu);
      // The handler only reads the menu and leaves it open, so that the check can find it and
      // close it with keys.
      popup = open->title();
      EXPECT_NE(open->activeAction(), nullptr) << "its first item is highlighted";
    };
    PressOnTheMenuBar(app, answerer_, c.keys, answer, [&](QtDialogPeer& peer, QMenuBar* bar) {
      EXPECT_EQ(popup, c.opened);
      ASSERT_NE(bar->activeAction(), nullptr);
      EXPECT_EQ(bar->activeAction()->text(), c.opened);
      // The first Escape is sent to the drop-down itself and must close only that; the second goes
      // to the widget with the focus in the main window and ends the use of the bar.
      if (QMenu* open = bar->activeAction()->menu()) {
        // Escape closes the drop-down, a second Escape leaves the bar.
        QTest::keyClick(open, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(open->isVisible());
        QWidget* focus = peer.window()->focusWidget();
        QTest::keyClick(focus ? focus : peer.window(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->activeAction(), nullptr);
        EXPECT_TRUE(peer.HasFocus(1));
      }
    });
  }
}

// The window with the options drop-down opened from the keyboard, for a person to look at.
TEST_F(MainWindow, ScreenshotOfADropDownOpenedFromTheKeyboard) {
  CZandrelApp app(settings_);
  bool saved = false;
  // Filled in by the callback before any key is pressed, since the handler defined below needs the
  // window but is written before one exists.
  QWidget* main = nullptr;
  const auto answer = [&](QWidget* menu) {
    ASSERT_EQ(static_cast<QMenu*>(menu)->title(), QStringLiteral("オプション"));
    QDir().mkpath(QStringLiteral(ZANDREL_SCREENSHOTS));
    saved = main->grab().save(QStringLiteral(ZANDREL_SCREENSHOTS "/menu-bar-keyboard.png"));
  };
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    main = peer.window();
    answerer_.Then(answer);
    QTest::keyClick(Item(main, 1), Qt::Key_F10);
    QTest::keyClick(main->focusWidget(), Qt::Key_Right);
    QCoreApplication::processEvents();
    // Stays false if the drop-down never opened or if its picture could not be saved.
    EXPECT_TRUE(saved);
    // Escape closes the drop-down, a second Escape leaves the bar.
    QAction* item = peer.menu_bar()->activeAction();
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->menu(), nullptr);
    QTest::keyClick(item->menu(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QWidget* focus = main->focusWidget();
    QTest::keyClick(focus ? focus : main, Qt::Key_Escape);
    QCoreApplication::processEvents();
    dialog.EndDialog(2);
  });
  EXPECT_EQ(answerer_.unanswered(), 0);
}

}  // namespace
}  // namespace zandrel::ui::uitest
