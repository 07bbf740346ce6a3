// The shell's dialog over a recording backend: data exchange, command routing and drops, with
// no Qt, as any backend sees them.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/text_encoding.h"
#include "ui/shell/dialog.h"
#include "ui/shell/win_app.h"

namespace zandrel::shell {
namespace {

// The ids tie the tests together: 1 is OK, while 10 and 11 are the controls that
// Dialog::DoDataExchange binds and the scripted user types into.
constexpr ControlTemplate kControls[] = {
    {1, ControlKind::kPushButton, "OK", 0, 0, 10, 10, Style::kVisible | Style::kTabStop},
    {10, ControlKind::kEdit, "", 0, 10, 10, 10, Style::kVisible | Style::kTabStop},
    {11, ControlKind::kComboBox, "", 0, 20, 10, 10, Style::kVisible | Style::kTabStop},
};
// The id 7 is the one Dialog hands to CDialog, so the two must change together.
constexpr DialogTemplate kDialogs[] = {
    {7, "caption", "font", 9, 100, 100, WindowStyle::kPopup, 0, kControls}};
constexpr Resources kResources{kDialogs, {}, {}, {}, {}};

// A window that keeps its texts in a map and counts what the shell asks of it.
class RecordingPeer final : public DialogPeer {
 public:
  // Both arguments are kept by reference. The script lives in the backend, which must therefore
  // outlive the peer.
  explicit RecordingPeer(DialogEvents& events, std::function<void(RecordingPeer&)>& run)
      : events_(events), run_(run) {}
  // Stands in for the event loop: the script runs once, on this call, and the loop is over when it
  // returns. A dialog already ended before this point skips the script and still gives the result
  // it ended with.
  int RunModal() override {
    if (!ended_ && run_) run_(*this);
    return result_;
  }
  // Only stores the result; the script goes on to its end. If End is called again, the later
  // result replaces the earlier one.
  void End(int result) override {
    ended_ = true;
    result_ = result;
  }
  void SetText(int id, std::string_view text) override {
    texts[id] = std::string(text);
    // A revision rises with every change of a control's text, by the shell or by the user, and
    // lets the shell see whether a text changed without fetching it.
    ++revisions[id];
    ++sets;
  }
  void AppendText(int id, std::string_view text) override {
    texts[id] += text;
    ++revisions[id];
    ++appends;
  }
  std::string Text(int id) const override {
    // Counted so that a test can prove that untouched controls were not read; the counter is
    // mutable because this method is const.
    ++reads;
    const auto found = texts.find(id);
    return found == texts.end() ? std::string() : found->second;
  }
  unsigned TextRevision(int id) const override {
    const auto found = revisions.find(id);
    // A control that was never written has revision 0, and its first SetText makes it 1.
    return found == revisions.end() ? 0 : found->second;
  }
  // The user types: the text changes without the shell.
  void UserTypes(int id, const std::string& text) {
    // Leaves sets and appends alone, so those count the shell's work only, but raises the revision
    // so that the next exchange reads the control.
    texts[id] = text;
    ++revisions[id];
  }
  void FocusFirstTabStop() override {}
  void CheckMenuItem(int id, bool checked) override { checks[id] = checked; }
  bool MenuItemChecked(int id) const {
    // An item whose state was never set counts as unchecked.
    const auto found = checks.find(id);
    return found != checks.end() && found->second;
  }
  void AppendSystemMenu(int, std::string_view) override {}
  void DefaultSysCommand(int) override {}
  void SetIcon(const IconResource&) override {}
  void BlockInput(bool) override {}
  void ShowBusy(std::string_view) override {}
  void InsertColumn(int, int, std::string_view, int) override {}
  int InsertItem(int, int, std::string_view) override { return -1; }
  void SetItemText(int, int, int, std::string_view) override {}

  // Public so that the script can act as the user, sending commands, drops and interrupts through
  // it.
  DialogEvents& events_;
  std::map<int, std::string> texts;
  std::map<int, unsigned> revisions;
  std::map<int, bool> checks;
  int sets = 0, appends = 0;
  mutable int reads = 0;

 private:
  std::function<void(RecordingPeer&)>& run_;
  bool ended_ = false;
  // What RunModal returns when nothing has called End.
  int result_ = -1;
};

// A single-byte code page where each byte is the character of its value (ISO 8859-1).
class Latin1Converter final : public TextConverter {
 public:
  std::string ToUtf8(std::string_view bytes) const override {
    std::string out;
    // The cast comes first because char may be signed: 0xE9 must arrive as 233, which becomes the
    // two bytes C3 A9, and not as a negative number.
    for (const char c : bytes) AppendUtf8(static_cast<unsigned char>(c), out);
    return out;
  }
  // Characters past U+00FF have no byte here: '?' stands for each.
  std::string FromUtf8(std::string_view text) const override {
    std::string out;
    // Text that is not valid UTF-8 decodes to nothing and gives an empty result. Otherwise U+00EF,
    // for one, becomes the single byte EF.
    for (const char16_t unit : DecodeUtf8(text).value_or(u"")) {
      out += unit < 0x100 ? static_cast<char>(unit) : '?';
    }
    return out;
  }
  // One byte is one character here, so no piece of text can end in the middle of a character and
  // the shell may append it.
  bool IsWhole(std::string_view) const override { return true; }
};

// Runs everything at once on the calling thread: posted calls, direct calls and background work
// are finished before the method returns, so these tests need no waiting.
class RecordingBackend final : public Backend {
 public:
  std::unique_ptr<DialogPeer> CreateDialog(const DialogTemplate&, const Resources&,
                                           DialogEvents& events, DialogPeer*) override {
    // Template and resources are ignored, so the peer starts with no texts and what it holds later
    // came from the shell or the script.
    return std::make_unique<RecordingPeer>(events, run);
  }
  int MessageBox(DialogPeer*, std::string_view caption, std::string_view text,
                 MessageBoxButtons buttons) override {
    // Stored as "caption: text" in one string, so that a single comparison checks both.
    notices.push_back(std::string(caption) + ": " + std::string(text));
    // A box with only an OK button gives 1 whatever answer is set to; other boxes give answer.
    return buttons == MessageBoxButtons::kOk ? 1 : answer;
  }
  bool ShowHelp(DialogPeer*, const std::string&) override { return false; }
  std::string ExecutablePath() const override { return "/opt/bin/Renamed.exe"; }
  bool HasJapaneseFont() const override { return true; }
  const TextConverter& Converter() const override { return *converter; }
  bool OnUiThread() const override { return true; }
  void Post(std::function<void()> call) override { call(); }
  void Call(std::function<void()> call) override { call(); }
  void RunInBackground(std::function<void()> work, std::function<void()> done) override {
    work();
    done();
  }

  std::function<void(RecordingPeer&)> run;  // what the user does while the dialog runs
  std::vector<std::string> notices;
  int answer = kIdNo;  // the answer to every question
  // Not owned: a test that points this elsewhere keeps its converter alive while the application
  // runs.
  const TextConverter* converter = &Utf8Converter();
};

class App final : public CWinApp {
 public:
  App() : CWinApp(kResources) {}
  const MessageMap* GetMessageMap() const override {
    // Static, so the entries are built once and shared by all App objects. Commands other than 40
    // go on to CWinApp's map through the link in kMap.
    static const MessageMapEntry kEntries[] = {
        {MessageKind::kCommand, 40, 40, &CommandHandler<App, &App::OnForty>}};
    static const MessageMap kMap{CWinApp::GetMessageMap(), kEntries};
    return &kMap;
  }
  void OnForty() { ++forty; }
  bool InitInstance() override {
    // The whole run takes place inside body; a test must set it before calling Run, as an empty
    // std::function throws when called.
    body();
    return false;
  }
  std::function<void()> body;
  int forty = 0;
};

class Dialog final : public CDialog {
 public:
  Dialog() : CDialog(7) {}
  // One function serves both directions: UpdateData(false) takes the members to the window and
  // UpdateData(true) brings them back. Control 10 is bound twice, as the object pane and as the
  // text log.
  void DoDataExchange(CDataExchange& dx) override {
    DDX_Control(dx, 10, pane);
    DDX_Text(dx, 10, log);
    DDX_Text(dx, 11, name);
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMapEntry kEntries[] = {
        {MessageKind::kCommand, 30, 30, &CommandHandler<Dialog, &Dialog::OnThirty>},
        {MessageKind::kDropFiles, 0, 0, &DropFilesHandler<Dialog, &Dialog::OnDrop>}};
    static const MessageMap kMap{CDialog::GetMessageMap(), kEntries};
    return &kMap;
  }
  void OnThirty() { ++thirty; }
  void OnInterrupt() override { ++interrupts; }
  int interrupts = 0;
  void OnDrop(DropList& drop) {
    // The paths are copied into the record, which outlives the DropList.
    drops.push_back(drop.paths());
    drop.Finish();
  }
  CEdit pane;
  // The byte FF is not valid UTF-8, so the name cannot be shown as it is; the tests use it to see
  // whether an untouched name comes back byte for byte.
  std::string log = "a\r\n", name = "N\xFF";
  int thirty = 0;
  std::vector<std::vector<std::string>> drops;
};

// Runs `dialog` under an application whose user does `user`; returns DoModal's result.
int RunUnder(App& app, RecordingBackend& backend, Dialog& dialog,
             std::function<void(RecordingPeer&)> user) {
  // A value that no dialog here ends with, so a DoModal that was never reached cannot pass for a
  // result.
  int result = -100;
  backend.run = std::move(user);
  app.body = [&] { result = dialog.DoModal(); };
  app.Run(backend);
  return result;
}

TEST(ShellDialog, ExchangeShowsBytesAsTextAndKeepsThemUnlessTyped) {
  App app;
  RecordingBackend backend;
  Dialog dialog;
  const int result = RunUnder(app, backend, dialog, [&](RecordingPeer& peer) {
    EXPECT_EQ(peer.texts[10], "a\n");
    EXPECT_EQ(peer.texts[11], "N\xEF\xBF\xBD");
    // A log that grew is appended, not set again.
    dialog.log += "b\r\n";
    // The opening exchange has already set texts, so the count is compared with its value from
    // just before the update and not with zero.
    const int sets = peer.sets;
    dialog.UpdateData(false);
    EXPECT_EQ(peer.sets, sets);
    EXPECT_EQ(peer.appends, 1);
    EXPECT_EQ(peer.texts[10], "a\nb\n");
    // Untouched controls read back their bytes without asking the window.
    const int reads = peer.reads;
    // Neither revision has moved since the shell last wrote, so the bytes come from what it kept.
    // Converting the shown text back would turn FF into EF BF BD.
    dialog.UpdateData(true);
    EXPECT_EQ(dialog.name, "N\xFF");
    EXPECT_EQ(dialog.log, "a\r\nb\r\n");
    EXPECT_EQ(peer.reads, reads);
    peer.UserTypes(10, "typed\nlines");
    peer.events_.Command(1);  // OK reads the controls, then ends with 1
  });
  EXPECT_EQ(result, 1);
  // The line feed the user typed comes back as CR LF, while the name, read by the same OK but not
  // edited, keeps its FF.
  EXPECT_EQ(dialog.log, "typed\r\nlines");
  EXPECT_EQ(dialog.name, "N\xFF");
}

TEST(ShellDialog, BytesReachTheWindowThroughTheBackendsConverter) {
  App app;
  RecordingBackend backend;
  const Latin1Converter latin1;
  // Set before the dialog opens, since opening it already converts the name for the window.
  backend.converter = &latin1;
  Dialog dialog;
  dialog.name = "caf\xE9";
  RunUnder(app, backend, dialog, [&](RecordingPeer& peer) {
    EXPECT_EQ(peer.texts[11], "caf\xC3\xA9") << "read in the backend's code page";
    dialog.log += "\xFC\r\n";
    dialog.UpdateData(false);
    // In UTF-8 the lone byte FC would not be a whole character and the text could not be appended;
    // in this code page it can.
    EXPECT_EQ(peer.appends, 1) << "whole characters of the code page append";
    EXPECT_EQ(peer.texts[10], "a\n\xC3\xBC\n");
    // Message boxes use the same converter: E0 becomes C3 A0 and F4 becomes C3 B4 in the recorded
    // notice.
    AfxMessageBox("\xE0 bient\xF4t");
    peer.UserTypes(11, "na\xC3\xAFve\nx");
    peer.events_.Command(1);
  });
  EXPECT_EQ(dialog.name, "na\xEFve\r\nx") << "typed text is written in the code page";
  ASSERT_EQ(backend.notices.size(), 1u);
  EXPECT_EQ(backend.notices[0], "Renamed: \xC3\xA0 bient\xC3\xB4t");
}

TEST(ShellDialog, CommandsGoToTheDialogThenTheApplication) {
  struct Case {
    int command;
    int thirty, forty, result;
  } cases[] = {
      {30, 1, 0, 2},  // the dialog's own map
      {40, 0, 1, 2},  // routed to the application's command map
      {50, 0, 0, 2},  // nobody's: nothing happens
      {2, 0, 0, 2},   // Cancel ends without reading
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    App app;
    RecordingBackend backend;
    Dialog dialog;
    const int result = RunUnder(app, backend, dialog, [&](RecordingPeer& peer) {
      // Typed first so that a Cancel which read the controls would show up as a changed name.
      peer.UserTypes(11, "changed");
      peer.events_.Command(c.command);
      // Ends the dialog in each case, which is why every row expects 2. The row for command 2
      // sends it twice, and the result is the same.
      peer.events_.Command(2);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(dialog.thirty, c.thirty);
    EXPECT_EQ(app.forty, c.forty);
    EXPECT_EQ(dialog.name, "N\xFF") << "Cancel reads no control";
  }
}

TEST(ShellDialog, DropsReachTheAcceptingWindowOnce) {
  App app;
  RecordingBackend backend;
  Dialog dialog;
  RunUnder(app, backend, dialog, [&](RecordingPeer& peer) {
    EXPECT_FALSE(peer.events_.TakesDrops(0)) << "no window takes files before it says so";
    dialog.DragAcceptFiles(true);
    // Control 11 was never told to accept files; the answer is yes because the dialog above it now
    // does.
    EXPECT_TRUE(peer.events_.TakesDrops(11)) << "a control that takes none passes them up";
    // Two drops on different controls arrive as two separate lists in the order they were made,
    // neither merged nor repeated.
    peer.events_.DropFiles(11, {"/a", "/b"});
    peer.events_.DropFiles(10, {"/c"});
    peer.events_.Command(2);
  });
  ASSERT_EQ(dialog.drops.size(), 2u);
  EXPECT_EQ(dialog.drops[0], (std::vector<std::string>{"/a", "/b"}));
  EXPECT_EQ(dialog.drops[1], (std::vector<std::string>{"/c"}));
}

TEST(ShellDialog, TheNoticeIsCaptionedWithTheExecutablesNameWithoutExtension) {
  App app;
  RecordingBackend backend;
  Dialog dialog;
  // Without a script RunModal returns its initial -1 straight away.
  backend.run = nullptr;
  app.body = [&] {
    AfxMessageBox("text\r\n2");
    // A window whose loop ends with nobody's EndDialog gives the loop's own result.
    EXPECT_EQ(dialog.DoModal(), -1);
  };
  app.Run(backend);
  ASSERT_EQ(backend.notices.size(), 1u);
  EXPECT_EQ(backend.notices[0], "Renamed: text\n2");
}

TEST(ShellDialog, AQuestionGivesTheAnswerOfTheBackendAndNoWindowMeansNo) {
  // Asked before any application exists: nobody can answer, and the question counts as declined.
  EXPECT_EQ(AfxMessageBox("no application", MessageBoxButtons::kYesNo), kIdNo);
  // Both answers are tried, so a fixed return value could not pass.
  for (const int answer : {kIdYes, kIdNo}) {
    SCOPED_TRACE(answer);
    App app;
    RecordingBackend backend;
    backend.answer = answer;
    int got = 0;
    app.body = [&] { got = AfxMessageBox("中断しますか？", MessageBoxButtons::kYesNo); };
    app.Run(backend);
    EXPECT_EQ(got, answer);
    EXPECT_EQ(backend.notices, std::vector<std::string>{"Renamed: 中断しますか？"});
  }
}

TEST(ShellDialog, AnInterruptReachesTheDialogAndMenuChecksReachTheWindow) {
  App app;
  RecordingBackend backend;
  Dialog dialog;
  // Each starts as the opposite of what is expected, so a script that never ran would fail the
  // test.
  bool checked = false, unchecked = true;
  RunUnder(app, backend, dialog, [&](RecordingPeer& peer) {
    peer.events_.Interrupt();
    peer.events_.Interrupt();
    dialog.CheckMenuItem(40, true);
    checked = peer.MenuItemChecked(40);
    dialog.CheckMenuItem(40, false);
    unchecked = peer.MenuItemChecked(40);
    peer.events_.Command(2);
  });
  EXPECT_EQ(dialog.interrupts, 2);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(unchecked);
  EXPECT_EQ(dialog.thirty, 0) << "an interrupt is no command";
}

}  // namespace
}  // namespace zandrel::shell
