// Drops through the window: where they land, refusals, the prompt during a drop, a long batch.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>

#include "ui/resources.h"
#include "ui/tests/ui_test_support.h"

namespace zandrel::ui::uitest {
namespace {

using shell::qt::QtDialogPeer;
using zandrel::testing::Exists;
using zandrel::testing::ReadFile;
using zandrel::testing::WriteFile;

// Each test runs the application on a temporary folder whose settings rename MyApp to NewTool, and
// works inside the callback given to RunApp. There it drops files with Drop or with hand-sent Qt
// events, waits with WaitForDrop where a drop is expected to run, and then reads the log or the
// outcome before it ends the dialog. Windows that open during a drop are answered by handlers
// queued in answerer_ before that drop. Output files carry a "$" before the converted file's name,
// or stand in a renamed sibling folder, and are checked once RunApp has returned.
constexpr std::string_view kSettings = "[Rename]\r\nfrom=MyApp\r\nto=NewTool\r\n";

// SetUp writes the settings before each test body runs, so a test that wants other names or other
// bytes has to rewrite the file before it constructs its CZandrelApp.
class DropWindow : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(settings_, std::string(kSettings)); }
  zandrel::testing::TempDir dir_;
  // Built from dir_, so it has to stay declared after it: members are initialised in the order of
  // their declaration.
  std::string settings_ = dir_ / "Zandrel.ini";
  ModalAnswerer answerer_;
};

// Counts occurrences of `needle` in `text`.
int Count(const std::string& text, std::string_view needle) {
  int n = 0;
  // The search goes on one byte after the start of a match, not after its end, so overlapping
  // matches count: "aa" is found twice in "aaa", at 0 and at 1.
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++n;
  return n;
}

// Runs the same two-file drop on six different widgets, each time in a fresh application. A child
// widget that handled the drop itself would show either as a second start or as a URL inserted in
// its text, and both are checked.
TEST_F(DropWindow, FilesDroppedAnywhereAreConvertedOnceAndNoTextIsInserted) {
  struct Target {
    const char* where;
    std::function<QWidget*(QWidget* window)> widget;
  } targets[] = {
      {"the window", [](QWidget* w) { return w; }},
      {"a label",
       [](QWidget* w) { return static_cast<QWidget*>(w->findChildren<QLabel*>().first()); }},
      {"the exit button", [](QWidget* w) { return Item(w, 1); }},
      {"the to box",
       [](QWidget* w) { return static_cast<QWidget*>(Item<QComboBox>(w, IDC_TO)->lineEdit()); }},
      {"the from box",
       [](QWidget* w) { return static_cast<QWidget*>(Item<QComboBox>(w, IDC_FROM)->lineEdit()); }},
      {"the log pane",
       [](QWidget* w) { return Item<QPlainTextEdit>(w, IDC_RESULT_LOG)->viewport(); }},
  };
  for (const Target& target : targets) {
    SCOPED_TRACE(target.where);
    const std::string a = dir_ / "MyAppDlg.cpp", b = dir_ / "MyApp.h";
    // Both sources are written anew for each target and the outputs of the round before are
    // removed, so the files read at the end can only come from this round.
    WriteFile(a, "class MyApp {};\r\n");
    // This source holds the name in capitals and in small letters. Each spelling has to come out
    // in its own case, as NEWTOOL and newtool.
    WriteFile(b, "// MYAPP myapp\r\n");
    ::unlink((dir_ / "$MyAppDlg.cpp").c_str());
    ::unlink((dir_ / "$MyApp.h").c_str());
    CZandrelApp app(settings_);
    RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
      QWidget* window = peer.window();
      ASSERT_TRUE(Drop(target.widget(window), LocalUrls({a, b})));
      // The log and the drop's results are read only after this wait, because the conversion can
      // still be going on when Drop returns.
      ASSERT_TRUE(WaitForDrop(dialog));
      EXPECT_EQ(dialog.drops_started(), 1);
      const std::string log =
          Item<QPlainTextEdit>(window, IDC_RESULT_LOG)->toPlainText().toStdString();
      // One heading and one closing line for two files: they are converted as a single drop, not
      // as one drop per file.
      EXPECT_EQ(Count(log, "#変換結果#"), 1) << log;
      EXPECT_EQ(Count(log, "変換終了しました"), 1) << log;
      // A text widget that took the drop itself would insert the URLs, which begin with "file:".
      EXPECT_EQ(log.find("file:"), std::string::npos);
      // The pane holds plain line feeds while result_log() holds CR LF, so the pane's text is
      // converted back before the two are compared.
      EXPECT_EQ(shell::FromWidgetText(log, shell::Utf8Converter()), dialog.result_log());
      // An edit field accepts dropped text by default; unchanged names show that neither box took
      // the URLs.
      EXPECT_EQ(Item<QComboBox>(window, IDC_TO)->currentText(), QStringLiteral("NewTool"));
      EXPECT_EQ(Item<QComboBox>(window, IDC_FROM)->currentText(), QStringLiteral("MyApp"));
      dialog.EndDialog(2);
    });
    EXPECT_EQ(ReadFile(dir_ / "$MyAppDlg.cpp"), "class NewTool {};\r\n");
    EXPECT_EQ(ReadFile(dir_ / "$MyApp.h"), "// NEWTOOL newtool\r\n");
  }
}

// A list with one unsuitable URL is refused as a whole, with no part of it converted, and so is an
// empty list. The from box is tried as well as the window, since an edit field could accept what
// the window turns down.
TEST_F(DropWindow, ADropOfAnythingButLocalFilesIsRefusedWhole) {
  const std::string a = dir_ / "MyApp.cpp";
  WriteFile(a, "MyApp\r\n");
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    // The usable file comes first, so a check that looked only at the first URL would wrongly
    // accept the list.
    QList<QUrl> mixed = LocalUrls({a});
    mixed.push_back(QUrl(QStringLiteral("https://example.org/MyApp.cpp")));
    EXPECT_FALSE(Drop(peer.window(), mixed));
    EXPECT_FALSE(Drop(Item<QComboBox>(peer.window(), IDC_FROM)->lineEdit(), mixed));
    EXPECT_FALSE(Drop(peer.window(), {}));
    // Lets queued events run before the counter is read, so a drop that had been posted for later
    // would show here too.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.drops_started(), 0);
    EXPECT_EQ(Item<QComboBox>(peer.window(), IDC_FROM)->currentText(), QStringLiteral("MyApp"));
    dialog.EndDialog(2);
  });
  EXPECT_FALSE(Exists(dir_ / "$MyApp.cpp"));
}

// A folder already bears each output's name, which makes both writes fail. The drop still runs to
// its end, and one notice then names both paths.
TEST_F(DropWindow, FailedFileCallsAreNamedInANoticeAfterTheDrop) {
  const std::string a = dir_ / "MyApp.cpp", icon = dir_ / "MyApp.ico";
  WriteFile(a, "MyApp\r\n");
  WriteFile(icon, "ICON");
  // Folders where the outputs go: neither can be written.
  ASSERT_EQ(::mkdir((dir_ / "$MyApp.cpp").c_str(), 0755), 0);
  // The icon has an output of its own, so its failure must be listed beside that of the source
  // file.
  ASSERT_EQ(::mkdir((dir_ / "$MyApp.ico").c_str(), 0755), 0);
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    QString text;
    answerer_.Then([&](QWidget* box) {
      // The text is copied while the box is still open; the Return that follows closes it.
      text = static_cast<QMessageBox*>(box)->text();
      QTest::keyClick(box, Qt::Key_Return);
    });
    ASSERT_TRUE(Drop(peer.window(), LocalUrls({a, icon})));
    // The checks below read `text`, which the notice's handler fills before this wait is over.
    ASSERT_TRUE(WaitForDrop(dialog));
    EXPECT_TRUE(text.startsWith(QStringLiteral("ファイル操作に失敗しました:")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("$MyApp.cpp"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("$MyApp.ico"))) << text.toStdString();
    // In the program's words, around the system's reason.
    EXPECT_TRUE(
        text.contains(FromBytes(dir_ / "$MyApp.cpp") + QStringLiteral(" を書き込めません: ")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("cannot"))) << text.toStdString();
    // The outcome counts the failures as well, so they can be read without parsing the notice.
    EXPECT_GT(dialog.last_outcome()->failures, 0);
    dialog.EndDialog(2);
  });
}

// Drops one file in an encoding that is only copied together with one that is converted. The
// summary has to count and name just the first.
TEST_F(DropWindow, AFileNotConvertedInItsEncodingIsNamedInTheSummary) {
  const std::string wide = dir_ / "wide.cpp", plain = dir_ / "MyApp.h";
  // The length is given because the bytes contain zeros. Without it the string would end after FF
  // FE, which is the mark of UTF-16, and the file would no longer be UTF-32.
  WriteFile(wide, std::string("\xFF\xFE\0\0M\0\0\0", 8));  // UTF-32: copied unchanged
  WriteFile(plain, "MyApp\r\n");
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    ASSERT_TRUE(Drop(peer.window(), LocalUrls({wide, plain})));
    ASSERT_TRUE(WaitForDrop(dialog));
    const std::string log = dialog.result_log();
    EXPECT_NE(
        log.find("変換終了しました\r\n#未変換# 1 個のファイルは文字コードのとおりには変換していま"
                 "せん\r\n UTF-32 のため変換せずにコピー: 1 個 (" +
                 wide + ")\r\n"),
        std::string::npos)
        << log;
    // Being copied unchanged is not the same as being out of scope: the extension is a known one,
    // so that heading must not appear.
    EXPECT_EQ(log.find("#対象外#"), std::string::npos) << log;
    dialog.EndDialog(2);
  });
}

// A file name is a string of bytes and need not be valid UTF-8. The name must come through the
// drop unaltered, or the source would not be found and the output would get another name.
TEST_F(DropWindow, PathsReachTheDropAsTheirBytes) {
  // The literal is split because a hex escape takes as many hex digits as follow it: joined up,
  // the A of "App" would be read as part of \x7D.
  const std::string name =
      "My\x83\x7D"
      "App.cpp";  // Shift-JIS bytes, not UTF-8
  WriteFile(dir_ / name, "MyApp\r\n");
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    QMimeData data;
    // The URI list is set as raw bytes, with %83 and %7D standing for the two odd ones, so that no
    // conversion to a QString touches the name on its way in.
    data.setData(QStringLiteral("text/uri-list"),
                 QByteArray::fromStdString("file://" + dir_.path() + "/My%83%7DApp.cpp\r\n"));
    // The events are sent by hand to use this very data. A window must accept the enter event
    // before Qt delivers a drop to it, so the enter is sent and checked first.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(peer.window(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(peer.window(), &drop);
    ASSERT_TRUE(WaitForDrop(dialog));
    dialog.EndDialog(2);
  });
  // The output's name is "$" in front of the same raw bytes, which shows that they were kept on
  // the way out too.
  EXPECT_EQ(ReadFile(dir_ / ("$" + name)), "NewTool\r\n");
}

// The source holds two spellings that need a decision, so the prompt opens twice within one drop.
// During each question a further drop is tried; it must be refused and must not be kept for later.
TEST_F(DropWindow, TwoQuestionsInARowAndADropDuringTheDropIsRefused) {
  const std::string a = dir_ / "a.cpp", other = dir_ / "other.cpp";
  // "Myapp" is neither the name as given nor all capitals nor all small letters, so each of the
  // two places raises a question.
  WriteFile(a, "Myapp one, Myapp two\r\n");
  WriteFile(other, "MyApp\r\n");
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    int questions = 0;
    bool refused = false, blocked = false;
    // The same handler answers both questions, so `refused` and `blocked` hold what was seen at
    // the last one.
    const auto answer = [&](QWidget* prompt) {
      ++questions;
      EXPECT_EQ(prompt->objectName(), QStringLiteral("dialog131"));
      // The answer given below is another button, so this also shows that the second question does
      // not keep the focus where the first one left it.
      EXPECT_EQ(prompt->focusWidget(), Item(prompt, 1)) << "each question starts on 全置換";
      // While the drop waits for the answer, the window refuses a second drop and its input.
      refused = !Drop(peer.window(), LocalUrls({other}));
      blocked = peer.input_blocked();
      // This button settles one place only, which is why a second question follows.
      Item<QPushButton>(prompt, IDC_CONVERT)->click();
    };
    // A queued handler serves one window, so it is queued once for each question expected.
    answerer_.Then(answer);
    answerer_.Then(answer);
    ASSERT_TRUE(Drop(peer.window(), LocalUrls({a})));
    ASSERT_TRUE(WaitForDrop(dialog));
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(blocked);
    // The block on input is lifted again once the drop is over.
    EXPECT_FALSE(peer.input_blocked());
    EXPECT_EQ(dialog.drops_started(), 1);
    dialog.EndDialog(2);
  });
  EXPECT_TRUE(Exists(dir_ / "$a.cpp"));
  // The refused file is not converted afterwards either.
  EXPECT_FALSE(Exists(dir_ / "$other.cpp"));
}

// Paths given in first_drop act as a drop that starts by itself. They must form one drop, not one
// for each path.
TEST_F(DropWindow, FilesOnTheCommandLineAreOneDropOnceTheWindowShows) {
  const std::string a = dir_ / "MyApp.cpp", b = dir_ / "MyApp.h";
  WriteFile(a, "MyApp\r\n");
  WriteFile(b, "MyApp\r\n");
  CZandrelApp app(settings_);
  app.first_drop = {a, b};
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer&) {
    // When the callback gets control the drop may not have started, may be running or may be over.
    // It waits in the first two cases only, since after a finished drop there would be nothing
    // left to wait for.
    if (dialog.drops_started() == 0 || dialog.drop_running()) {
      ASSERT_TRUE(WaitForDrop(dialog));
    }
    EXPECT_EQ(dialog.drops_started(), 1);
    // Each of the two files contributes one line with its count of replacements.
    EXPECT_EQ(Count(dialog.result_log(), "個変換しました"), 2) << dialog.result_log();
    dialog.EndDialog(2);
  });
  EXPECT_EQ(ReadFile(dir_ / "$MyApp.cpp"), "NewTool\r\n");
}

// Counts the paints of a widget.
class PaintCounter final : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // False passes the event on; returning true would swallow the paint and leave the window
    // undrawn.
    return false;
  }
  int paints = 0;
};

// Converts a large folder and watches the window meanwhile. Whether paints and the count can be
// seen depends on how long the batch lasts, so those two checks are made only above a minimum
// time, while the result is checked in any case.
TEST_F(DropWindow, AFolderBatchOfThousandsRepaintsAndShowsItsCount) {
  const std::string root = dir_ / "MyApp";
  // The remainder spreads the files over sub0 to sub29, a hundred in each; file 0 lands in sub0,
  // where the last check looks for its converted copy.
  for (int i = 0; i < 3000; ++i) {
    WriteFile(root + "/sub" + std::to_string(i % 30) + "/MyApp" + std::to_string(i) + ".cpp",
              "class MyApp {};\r\n");
  }
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    // The window is asked to repaint every 50 ms; while the batch runs off the user-interface
    // thread, those paints happen.
    PaintCounter counter;
    peer.window()->installEventFilter(&counter);
    auto* busy = peer.window()->findChild<QLabel*>(QStringLiteral("busy"));
    bool busy_seen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      // Once seen, the flag stays set, because the label is hidden again by the time it is
      // checked.
      busy_seen = busy_seen || busy->isVisible();
      // update() only asks for a paint. The paint itself comes from the event loop, so a blocked
      // user-interface thread would leave the counter where it was.
      peer.window()->update();
    });
    watch.start(50);
    // The batch starts when the folder notice is answered; the time before that does not count.
    auto start = std::chrono::steady_clock::now();
    int paints_at_start = 0;
    answerer_.Then([&](QWidget* notice) {
      start = std::chrono::steady_clock::now();
      // Paints made while the notice was open are left out by comparing with this figure.
      paints_at_start = counter.paints;
      QTest::keyClick(notice, Qt::Key_Return);
    });
    ASSERT_TRUE(Drop(peer.window(), LocalUrls({root})));
    ASSERT_TRUE(WaitForDrop(dialog));
    watch.stop();
    const auto took = std::chrono::steady_clock::now() - start;
    // With a tick every 50 ms, 200 ms leave room for about four requests. A quicker batch may end
    // before one of them is served, and then proves nothing.
    if (took > std::chrono::milliseconds(200)) {
      EXPECT_GT(counter.paints, paints_at_start) << "the window repaints while the batch runs";
    }
    EXPECT_FALSE(busy->isVisible()) << "the indicator is gone when the batch ends";
    ASSERT_TRUE(dialog.last_outcome().has_value());
    EXPECT_EQ(dialog.last_outcome()->end, DropEnd::kFinished) << dialog.result_log();
    EXPECT_NE(dialog.result_log().find("個のファイル(フォルダ)を作成しました"), std::string::npos)
        << dialog.result_log();
    // A batch longer than half a second shows its count; this one is checked when it lasted
    // long enough for the watch to have looked several times after that, even on a busy machine.
    if (took > std::chrono::milliseconds(1000)) {
      EXPECT_TRUE(busy_seen);
    }
    // The counter is local to this callback while the window lives on, so the filter is taken off
    // first.
    peer.window()->removeEventFilter(&counter);
    dialog.EndDialog(2);
  });
  EXPECT_TRUE(Exists(dir_ / "NewTool/sub0/NewTool0.cpp"));
}

// Names that hold control characters are dropped, and the log, the pane and the failure notice
// must show them as \x and two hex digits. Shown raw, a line feed would split a name over two
// lines.
TEST_F(DropWindow, TheLogPaneAndTheFailureNoticeShowNamesWithTheirControlBytesEscaped) {
  // The first name carries the terminal sequences for erasing a line and moving up one, the second
  // a line feed, and the third a carriage return as well as a delete character inside its
  // extension.
  const std::string esc = dir_ / "esc\x1b[2K\x1b[1A\x1b[2KMyApp.cpp", nl = dir_ / "nl\nMyApp.h",
                    unlisted = dir_ / "u\r.q\x7f";
  WriteFile(esc, "MyApp\r\n");
  WriteFile(nl, "MyApp\r\n");
  WriteFile(unlisted, "x");
  // A folder where the output goes: it cannot be written.
  ASSERT_EQ(::mkdir((dir_ / "$nl\nMyApp.h").c_str(), 0755), 0);
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    QString notice;
    answerer_.Then([&](QWidget* box) {
      notice = static_cast<QMessageBox*>(box)->text();
      QTest::keyClick(box, Qt::Key_Return);
    });
    ASSERT_TRUE(Drop(peer.window(), LocalUrls({esc, nl, unlisted})));
    ASSERT_TRUE(WaitForDrop(dialog));
    const std::string log = dialog.result_log();
    // Source and output names are both escaped, and the entry for the second file follows directly
    // on its own line.
    EXPECT_NE(
        log.find("#変換結果#\r\nesc\\x1B[2K\\x1B[1A\\x1B[2KMyApp.cpp->$esc\\x1B[2K\\x1B[1A\\x1B["
                 "2KMyApp.cpp 1個変換しました\r\nnl\\x0AMyApp.h->$nl\\x0AMyApp.h"),
        std::string::npos)
        << log;
    // An extension that is not in the table makes the file be skipped. Both the line for the file
    // and the summary by extension show it escaped.
    EXPECT_NE(log.find("u\\x0D.q\\x7F Skip\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" 一覧にない拡張子 .q\\x7F: 1 個\r\n"), std::string::npos) << log;
    const std::string pane =
        Item<QPlainTextEdit>(peer.window(), IDC_RESULT_LOG)->toPlainText().toStdString();
    // The pane is checked apart from result_log(), since it is the text the user really sees.
    EXPECT_EQ(pane.find('\x1b'), std::string::npos) << pane;
    EXPECT_NE(pane.find("nl\\x0AMyApp.h"), std::string::npos) << pane;
    EXPECT_TRUE(notice.contains(FromBytes(dir_.path() + "/$nl\\x0AMyApp.h を書き込めません: ")))
        << notice.toStdString();
    // The notice must not hold the raw line feed either, besides holding the escaped name.
    EXPECT_FALSE(notice.contains(QChar('\n') + QStringLiteral("MyApp.h"))) << notice.toStdString();
    dialog.EndDialog(2);
  });
}

}  // namespace
}  // namespace zandrel::ui::uitest
