// What every backend's windows do, written once for the shell's interfaces: keys and the default
// button, the focus, texts and the data exchange in the system's bytes, drops, nested modal
// loops, calls from other threads, blocked input and the layout in dialog units.
#include "ui/tests/dialog_peer_contract.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "ui/shell/dialog.h"
#include "ui/shell/widget_text.h"
#include "ui/shell/win_app.h"

namespace zandrel::shell::contract {
namespace {

using S = Style;
// The combo box kChoice carries this style too, not just the one-line edits.
constexpr Style kField = S::kVisible | S::kTabStop | S::kBorder | S::kAutoHScroll;
// kWantReturn is what sets this edit apart: Return breaks the line here instead of pressing the
// default button, and the Return cases on kNotes depend on it.
constexpr Style kNotesStyle =
    S::kVisible | S::kTabStop | S::kBorder | S::kMultiLine | S::kAutoVScroll | S::kWantReturn;
constexpr Style kButton = S::kVisible | S::kTabStop;

// The order is the tab order, so kName is the first tab stop after the label. The default button
// is kOther, not kOk, so a test can tell "Return pressed the default button" (20) from "Return
// fell back to OK" (1). The combo box's 60 units reach down to 120, across the list at 78, because
// they include its drop-down list.
constexpr ControlTemplate kMainControls[] = {
    {ids::kLabel, ControlKind::kStatic, "Name:", 4, 6, 40, 8, S::kVisible},
    {ids::kName, ControlKind::kEdit, "", 48, 4, 120, 12, kField},
    {ids::kNotes, ControlKind::kEdit, "", 48, 20, 120, 36, kNotesStyle},
    {ids::kChoice, ControlKind::kComboBox, "", 48, 60, 120, 60, kField},
    {ids::kList, ControlKind::kListView, "", 4, 78, 164, 40,
     S::kVisible | S::kTabStop | S::kBorder | S::kReport | S::kSingleSel},
    {ids::kOk, ControlKind::kPushButton, "OK", 4, 124, 50, 14, kButton},
    {ids::kCancel, ControlKind::kPushButton, "Cancel", 60, 124, 50, 14, kButton},
    {ids::kOther, ControlKind::kPushButton, "&Other", 116, 124, 50, 14,
     kButton | S::kDefPushButton},
};
// No button carries kDefPushButton, so Return in the field has to fall back to kOk.
constexpr ControlTemplate kNoDefaultControls[] = {
    {ids::kName, ControlKind::kEdit, "", 4, 4, 120, 12, kField},
    {ids::kOk, ControlKind::kPushButton, "OK", 4, 24, 50, 14, kButton},
    {ids::kCancel, ControlKind::kPushButton, "Cancel", 60, 24, 50, 14, kButton},
};
// OK stays enabled beside the disabled default button. A backend that fell back to OK here would
// give command 1, where the test expects none.
constexpr ControlTemplate kDisabledDefaultControls[] = {
    {ids::kName, ControlKind::kEdit, "", 4, 4, 120, 12, kField},
    {ids::kOk, ControlKind::kPushButton, "OK", 4, 24, 50, 14, kButton},
    {ids::kOther, ControlKind::kPushButton, "Other", 60, 24, 50, 14,
     kButton | S::kDefPushButton | S::kDisabled},
};
// Three controls have to be passed over before the first tab stop: the label, the disabled kName,
// and OK, which is visible but lacks kTabStop. Adding kTabStop to OK would break the focus test.
constexpr ControlTemplate kLabelFirstControls[] = {
    {ids::kLabel, ControlKind::kStatic, "Notes:", 4, 4, 40, 8, S::kVisible},
    {ids::kName, ControlKind::kEdit, "", 4, 14, 120, 12, kField | S::kDisabled},
    {ids::kOk, ControlKind::kPushButton, "OK", 4, 30, 50, 14, S::kVisible},
    {ids::kNotes, ControlKind::kEdit, "", 4, 48, 120, 36, kNotesStyle},
};
constexpr ControlTemplate kInnerControls[] = {
    {ids::kOk, ControlKind::kPushButton, "OK", 4, 4, 50, 14, kButton},
};

constexpr auto kWindow = WindowStyle::kPopup | WindowStyle::kCaption | WindowStyle::kSysMenu |
                         WindowStyle::kModalFrame | WindowStyle::kSetFont;
// Each window is a little larger than its controls need: kMain's buttons end at 124 + 14 = 138 of
// 142 units, and kLabelFirst's notes at 48 + 36 = 84 of 88. Enlarge the window when adding a row.
constexpr DialogTemplate kDialogs[] = {
    {ids::kMain, "Contract", "MS Shell Dlg", 9, 172, 142, kWindow, 0, kMainControls},
    {ids::kNoDefault, "No default", "MS Shell Dlg", 9, 120, 42, kWindow, 0, kNoDefaultControls},
    {ids::kDisabledDefault, "Disabled default", "MS Shell Dlg", 9, 120, 42, kWindow, 0,
     kDisabledDefaultControls},
    {ids::kLabelFirst, "Label first", "MS Shell Dlg", 9, 130, 88, kWindow, 0, kLabelFirstControls},
    {ids::kInner, "Inner", "MS Shell Dlg", 9, 60, 22, kWindow, 0, kInnerControls},
};
constexpr ShellTexts kTexts{
    .yes = "Yes",
    .no = "No",
    .help_caption = "Help",
    .help_file = "help.html",
    .help_missing = "No help: ",
    .stop = "Stop",
    .stop_description = "Stops the work",
    .restore = "Restore",
    .minimize = "Minimize",
    .close = "Close",
    .unspellable_typed = "Not in the code page: %s",
    .unspellable_dropped = "A name not in the code page:\n%s",
    .ui_font = "Sans Serif",
    .fallback_font = "Sans Serif",
};
constexpr Resources kResources{kDialogs, {}, {}, {}, kTexts};

// Runs `body` as the program's InitInstance over the suite's resources.
class BodyApp final : public CWinApp {
 public:
  explicit BodyApp(std::function<void()> body) : CWinApp(kResources), body_(std::move(body)) {}
  bool InitInstance() override {
    // The body runs its modal loop to the end inside this call, so nothing is left to run when it
    // returns.
    body_();
    return false;
  }

 private:
  std::function<void()> body_;
};

// The suite's main window through the shell: two fields exchanged as the system's bytes.
class ExchangeDialog final : public CDialog {
 public:
  ExchangeDialog() : CDialog(ids::kMain) {}
  // One function serves both directions: UpdateData(false) carries the members into the controls
  // and UpdateData(true) carries the controls back into the members, overwriting them.
  void DoDataExchange(CDataExchange& dx) override {
    DDX_Text(dx, ids::kName, name);
    DDX_Text(dx, ids::kNotes, notes);
  }
  // These hold bytes of the system code page, unlike the peer's Text and SetText, which the suite
  // uses with UTF-8.
  std::string name, notes;
};

}  // namespace

// Id 0 stands for the window itself, so {0, kName} accepts drops on both. An empty list, the
// default, refuses every drop.
bool HeardEvents::TakesDrops(int control_id) const {
  return std::find(takes_drops.begin(), takes_drops.end(), control_id) != takes_drops.end();
}

const Resources& ContractResources() { return kResources; }

// The backend outlives the single test, so the resources are handed over again before each one.
void DialogPeerContract::SetUp() { backend().UseResources(kResources); }

// Gives null for an id that is not in kDialogs, which is why the tests assert the peer before
// using it. The peer reports to `events` by reference, so declare the events before the peer, as
// the tests do, and they are destroyed after it.
std::unique_ptr<DialogPeer> DialogPeerContract::Open(int dialog_id, DialogEvents& events,
                                                     DialogPeer* owner) {
  const DialogTemplate* dialog = kResources.Dialog(dialog_id);
  return dialog ? backend().CreateDialog(*dialog, kResources, events, owner) : nullptr;
}

namespace {

// Runs the steps one by one, each from a call posted by the one before, then `end`.
class StepRunner {
 public:
  StepRunner(Backend& backend, std::function<void()> end, std::vector<std::function<void()>> steps)
      : backend_(backend), end_(std::move(end)), steps_(std::move(steps)) {}
  // With two steps this runs three times: the first two calls each run a step and post the next
  // call, and the third finds next_ == 2 and calls end_. It posts nothing after end_, so no call
  // is left that refers to a runner already gone.
  void Next() {
    if (next_ == steps_.size()) {
      end_();
      return;
    }
    // next_ moves on before the step runs, and the next call is posted only after the step
    // returns, so a step that runs a nested loop cannot start the following one early.
    steps_[next_++]();
    // Posting after the step puts this call behind whatever the step itself posted. That is why a
    // step can check the effects of the one before it.
    backend_.Post([this] { Next(); });
  }

 private:
  Backend& backend_;
  std::function<void()> end_;
  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
};

}  // namespace

int DialogPeerContract::RunSteps(DialogPeer& peer, std::vector<std::function<void()>> steps) {
  // The runner lives on this stack frame and the posted calls refer to it. That holds because
  // RunModal returns only after End, and End comes from the runner's last call. A window that
  // ended earlier would leave a posted call with a dangling reference.
  StepRunner runner(
      backend(), [&peer] { peer.End(kScriptEnd); }, std::move(steps));
  // Posted before the loop starts, since RunModal does not return until the window ends; the first
  // step then runs from inside that loop.
  backend().Post([&runner] { runner.Next(); });
  return peer.RunModal();
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PeerBackendUnderTest.
void PrintTo(const PeerBackendUnderTest& backend, std::ostream* out) { *out << backend.name; }

// GoogleTest accepts only letters, digits and underscores in a parameter's name and requires the
// names to be unique, so each backend's `name` must keep to that.
std::string PeerContractName(const ::testing::TestParamInfo<PeerBackendUnderTest>& info) {
  return info.param.name;
}

namespace {

TEST_P(DialogPeerContract, ReturnEscapeAndTheCloseBoxGiveTheirCommands) {
  const struct {
    const char* name;
    int dialog;
    int focus;
    Key key;
    std::vector<int> commands;
  } cases[] = {
      {"Return in a field presses the default button",
       ids::kMain,
       ids::kName,
       Key::kReturn,
       {ids::kOther}},
      {"Return in a combo box presses the default button",
       ids::kMain,
       ids::kChoice,
       Key::kReturn,
       {ids::kOther}},
      {"Return on a button presses that button",
       ids::kMain,
       ids::kCancel,
       Key::kReturn,
       {ids::kCancel}},
      {"Return in a field of a window without a default button is OK",
       ids::kNoDefault,
       ids::kName,
       Key::kReturn,
       {ids::kOk}},
      {"Return where the default button is disabled does nothing",
       ids::kDisabledDefault,
       ids::kName,
       Key::kReturn,
       {}},
      {"Return in a field that takes it breaks the line",
       ids::kMain,
       ids::kNotes,
       Key::kReturn,
       {}},
      {"Escape in a field is Cancel", ids::kMain, ids::kName, Key::kEscape, {ids::kCancel}},
      {"Escape on a button is Cancel", ids::kMain, ids::kOk, Key::kEscape, {ids::kCancel}},
      {"Escape in a field that takes Return is Cancel",
       ids::kMain,
       ids::kNotes,
       Key::kEscape,
       {ids::kCancel}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeardEvents events;
    auto peer = Open(c.dialog, events);
    ASSERT_TRUE(peer);
    // Focus and key press are separate steps, so the focus change has passed through the event
    // loop before the key goes to whichever control holds the focus.
    const int result = RunSteps(
        *peer, {[&] { probe().Focus(*peer, c.focus); }, [&] { probe().Press(*peer, c.key); }});
    // HeardEvents only records commands and never ends the window, so even OK and Cancel leave it
    // open until the script ends it. Another result means the backend closed the window by itself.
    EXPECT_EQ(result, kScriptEnd);
    EXPECT_EQ(events.commands, c.commands);
    // Escape counts as a request to stop only while input is blocked; here it must arrive as the
    // Cancel command alone.
    EXPECT_EQ(events.interrupts, 0);
  }
}

TEST_P(DialogPeerContract, ReturnInAFieldThatTakesItIsALineBreak) {
  HeardEvents events;
  auto peer = Open(ids::kMain, events);
  ASSERT_TRUE(peer);
  // The text set first equals the text typed next. Typing replaces what is there, so the result is
  // "one\n"; a probe that added to it would give "oneone\n".
  peer->SetText(ids::kNotes, "one");
  std::string text;
  RunSteps(*peer,
           {[&] { probe().Type(*peer, ids::kNotes, "one"); },
            [&] { probe().Press(*peer, Key::kReturn); }, [&] { text = peer->Text(ids::kNotes); }});
  EXPECT_EQ(text, "one\n");
  EXPECT_TRUE(events.commands.empty());
}

TEST_P(DialogPeerContract, TheCloseBoxAndAButtonGiveTheirCommands) {
  const struct {
    const char* name;
    std::function<void(PeerProbe&, DialogPeer&)> act;
    std::vector<int> commands;
  } cases[] = {
      {"the close box is Cancel",
       [](PeerProbe& p, DialogPeer& w) { p.CloseBox(w); },
       {ids::kCancel}},
      {"a click on a button is its command",
       [](PeerProbe& p, DialogPeer& w) { p.Click(w, ids::kOk); },
       {ids::kOk}},
      {"a click on the default button is its command",
       [](PeerProbe& p, DialogPeer& w) { p.Click(w, ids::kOther); },
       {ids::kOther}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeardEvents events;
    auto peer = Open(ids::kMain, events);
    ASSERT_TRUE(peer);
    // One step is enough: the call that ends the window is queued behind anything the action
    // posted, so the command is heard first.
    RunSteps(*peer, {[&] { c.act(probe(), *peer); }});
    EXPECT_EQ(events.commands, c.commands);
  }
}

TEST_P(DialogPeerContract, TheFirstTabStopHoldsTheFocusOnceTheWindowShows) {
  const struct {
    const char* name;
    int dialog;
    int focus;
  } cases[] = {
      {"a label first", ids::kMain, ids::kName},
      {"past a label, a disabled field and a button without a tab stop", ids::kLabelFirst,
       ids::kNotes},
      {"the first of three", ids::kNoDefault, ids::kName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeardEvents events;
    auto peer = Open(c.dialog, events);
    ASSERT_TRUE(peer);
    // Asked for before the loop runs, while the window may not be showing yet; the backend has to
    // keep the request until it does. The focus is therefore read from a step.
    peer->FocusFirstTabStop();
    // Starts at -1 because the probe answers 0 for "no control has the focus"; a step that never
    // ran then looks different from a lost focus.
    int focused = -1;
    RunSteps(*peer, {[&] { focused = probe().FocusedControl(*peer); }});
    EXPECT_EQ(focused, c.focus);
  }
}

TEST_P(DialogPeerContract, TextsReadBackAsSetAndEachChangeCounts) {
  const struct {
    const char* name;
    int id;
    std::string set;
    std::string appended;
  } cases[] = {
      {"a field, ASCII", ids::kName, "MyApp", "2"},
      {"a field, Japanese", ids::kName, "ころころかえる", "カエル"},
      {"a field, empty", ids::kName, "", "x"},
      {"a combo box", ids::kChoice, "NewTool", ".exe"},
      {"lines", ids::kNotes, "#変換結果#\na.cpp", "\nb.cpp\n"},
      {"many lines", ids::kNotes, std::string(2000, 'a') + "\n", std::string(3000, 'b')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeardEvents events;
    auto peer = Open(ids::kMain, events);
    ASSERT_TRUE(peer);
    const unsigned before = peer->TextRevision(c.id);
    peer->SetText(c.id, c.set);
    EXPECT_EQ(peer->Text(c.id), c.set);
    const unsigned set = peer->TextRevision(c.id);
    // Setting a text counts as a change even when it is the same text: the empty case sets "" on a
    // field that is already empty and still needs a new revision.
    EXPECT_NE(set, before);
    EXPECT_EQ(peer->TextRevision(c.id), set) << "reading is no change";
    // Only the multi-line edit is appended to. In the long case its 2001 and 3000 characters must
    // read back as all 5001.
    if (c.id == ids::kNotes) {
      peer->AppendText(c.id, c.appended);
      EXPECT_EQ(peer->Text(c.id), c.set + c.appended);
      EXPECT_NE(peer->TextRevision(c.id), set);
    }
    unsigned typed_before = 0, typed_after = 0;
    std::string typed;
    // The revision is taken right before typing, inside the loop, and compared one step later, so
    // neither the calls above nor a delayed text change can blur the result.
    RunSteps(*peer, {[&] {
                       typed_before = peer->TextRevision(c.id);
                       probe().Type(*peer, c.id, c.appended);
                     },
                     [&] {
                       typed_after = peer->TextRevision(c.id);
                       typed = peer->Text(c.id);
                     }});
    // Typing replaces the contents, so `appended` stands alone here, without the text set before
    // it.
    EXPECT_EQ(typed, c.appended);
    EXPECT_NE(typed_after, typed_before) << "typing is a change";
  }
}

// Bytes of the system code page that its converter cannot read; empty when it reads them all.
std::string UnreadableBytes(const TextConverter& converter) {
  for (const char* bytes : {"\xFF", "\x80", "\xFE\xFF", "\x81", "\xA0"}) {
    if (!converter.IsWhole(bytes)) return bytes;
  }
  return {};
}

TEST_P(DialogPeerContract, TheDataExchangeKeepsTheSystemsBytes) {
  const TextConverter& converter = backend().Converter();
  const std::string unreadable = UnreadableBytes(converter);
  const std::string japanese = converter.FromUtf8("ころころかえる");
  struct Case {
    std::string name;
    std::string bytes;  // set through the exchange, in the system code page
    std::string typed;  // then typed by the user, UTF-8
  };
  // The same bytes go into both fields, so the "lines" case also puts "a\r\nb\r\n" into the
  // one-line kName and expects it back unchanged.
  std::vector<Case> cases = {
      {"ASCII", "MyApp", "NewTool"},
      {"Japanese", japanese, "カエル"},
      {"lines", "a\r\nb\r\n", "c\nd"},
  };
  // Where the converter reads every candidate there is nothing unreadable to keep, so these two
  // cases are left out instead of repeating plain ones.
  if (!unreadable.empty()) {
    cases.push_back({"bytes the converter cannot read", "My" + unreadable + "App", "x"});
    cases.push_back({"Japanese, then unreadable bytes", japanese + unreadable, "y"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExchangeDialog dialog;
    std::string untouched_name, untouched_notes, after_typing;
    std::vector<std::function<void()>> steps = {[&] {
                                                  dialog.name = c.bytes;
                                                  dialog.notes = c.bytes;
                                                  // Carries the members into the controls. From here
                                                  // the bytes exist in the window only as widget text,
                                                  // plus whatever the exchange keeps beside it.
                                                  dialog.UpdateData(false);
                                                },
                                                [&] {
                                                  // The user has changed nothing yet, so even bytes
                                                  // that widget text cannot hold must come back
                                                  // exactly. The results are copied out because the
                                                  // later UpdateData(true) overwrites both members.
                                                  dialog.UpdateData(true);
                                                  untouched_name = dialog.name;
                                                  untouched_notes = dialog.notes;
                                                  probe().Type(*dialog.peer(), ids::kNotes,
                                                               c.typed);
                                                },
                                                [&] {
                                                  dialog.UpdateData(true);
                                                  after_typing = dialog.notes;
                                                }};
    // The body runs inside app.Run, so the references to the dialog, the steps and the result
    // strings remain valid throughout.
    BodyApp app([&] {
      StepRunner runner(
          backend(), [&] { dialog.EndDialog(kScriptEnd); }, steps);
      // Posted before DoModal, so the steps run from the dialog's own loop, while its peer exists
      // for the probe to type into.
      backend().Post([&runner] { runner.Next(); });
      EXPECT_EQ(dialog.DoModal(), kScriptEnd);
    });
    app.Run(backend());
    EXPECT_EQ(untouched_name, c.bytes);
    EXPECT_EQ(untouched_notes, c.bytes);
    // Once the user has typed, the earlier bytes no longer count: the result is the typed text
    // converted, so a kept "\xFF" must not reappear after "x" was typed.
    EXPECT_EQ(after_typing, FromWidgetText(c.typed, converter));
  }
}

TEST_P(DialogPeerContract, ADropReachesTheControlItLandsOnOnce) {
  const std::vector<std::string>& paths = GetParam().drop_paths;
  // With no paths the accepted and the refused drops could not be told apart by what they carry,
  // so an empty list fails the test at once.
  ASSERT_FALSE(paths.empty());
  const struct {
    const char* name;
    int target;
    std::vector<int> takers;
    // The id reported is the taker's, not the target's: a drop on kName with only the window
    // taking drops arrives as {0, paths}. When both take drops, the control wins and the window
    // hears nothing.
    std::vector<HeardEvents::Drop> drops;
  } cases[] = {
      {"the window", 0, {0}, {{0, paths}}},
      {"a field", ids::kName, {ids::kName}, {{ids::kName, paths}}},
      {"a field that takes Return", ids::kNotes, {ids::kNotes}, {{ids::kNotes, paths}}},
      {"a combo box", ids::kChoice, {ids::kChoice}, {{ids::kChoice, paths}}},
      {"a list view", ids::kList, {ids::kList}, {{ids::kList, paths}}},
      {"a field, the window taking drops too", ids::kName, {0, ids::kName}, {{ids::kName, paths}}},
      {"a field that takes none: the window's", ids::kName, {0}, {{0, paths}}},
      {"a field that takes none in a window that takes none: refused",
       ids::kName,
       {ids::kNotes},
       {}},
      {"a window that takes none: refused", 0, {ids::kName}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeardEvents events;
    events.takes_drops = c.takers;
    auto peer = Open(ids::kMain, events);
    ASSERT_TRUE(peer);
    const std::string before = peer->Text(ids::kName);
    // The empty second step gives the loop one more turn, so a drop passed on through a posted
    // call, or reported twice, is heard before the window ends.
    RunSteps(*peer, {[&] { probe().DropFiles(*peer, c.target, paths); }, [] {}});
    EXPECT_EQ(events.drops, c.drops);
    EXPECT_EQ(peer->Text(ids::kName), before) << "no control takes a drop as text";
  }
}

TEST_P(DialogPeerContract, ModalLoopsNestAndEndInsideOut) {
  for (const int depth : {1, 2, 3}) {
    SCOPED_TRACE(depth);
    // Both vectors hold pointers because windows keep referring to their events and owners while
    // the vectors grow; elements stored by value would move. The events come first so that they
    // outlive the peers.
    std::vector<std::unique_ptr<HeardEvents>> events;
    std::vector<std::unique_ptr<DialogPeer>> peers;
    std::vector<int> ended;  // each window's result, in the order the loops returned
    // Window `level` opens the next over itself from its loop, then ends with 10 + level.
    std::function<void(int)> run = [&](int level) {
      events.push_back(std::make_unique<HeardEvents>());
      // The owner is read from peers.back() before the new peer is added, so it is the window one
      // level further out.
      peers.push_back(Open(level == 0 ? ids::kMain : ids::kInner, *events.back(),
                           level == 0 ? nullptr : peers.back().get()));
      DialogPeer* peer = peers.back().get();
      // The assertion leaves only this call of `run`. The outer windows still reach their End, so
      // a window that fails to open fails the test without hanging it.
      ASSERT_TRUE(peer);
      backend().Post([&, level, peer] {
        // The inner `run` returns only when its loop has ended, so each window ends after the one
        // above it. For depth 3 the results arrive as 12, 11, 10.
        if (level + 1 < depth) run(level + 1);
        peer->End(10 + level);
      });
      ended.push_back(peer->RunModal());
    };
    run(0);
    // A window goes before the one it was opened over.
    while (!peers.empty()) peers.pop_back();
    std::vector<int> expected;
    for (int level = depth - 1; level >= 0; --level) expected.push_back(10 + level);
    EXPECT_EQ(ended, expected);
  }
}

TEST_P(DialogPeerContract, EndBeforeTheLoopReturnsAtOnce) {
  HeardEvents events;
  auto peer = Open(ids::kNoDefault, events);
  ASSERT_TRUE(peer);
  // No loop is running yet, so the peer has to remember the result; a RunModal that forgot it
  // would wait forever.
  peer->End(42);
  EXPECT_EQ(peer->RunModal(), 42);
}

TEST_P(DialogPeerContract, CallsFromAWorkerRunOnTheWindowsThreadInOrder) {
  HeardEvents events;
  auto peer = Open(ids::kMain, events);
  ASSERT_TRUE(peer);
  constexpr int kPosts = 200;
  std::vector<int> posted;  // written on the user-interface thread only
  // Counts every broken rule about threads and order, from either thread, so one check for 0 at
  // the end covers them all.
  std::atomic<int> off_thread = 0;
  // Starts as true, the failing value, so a worker that never ran cannot pass.
  std::atomic<bool> worker_on_ui = true;
  bool called = false, done_after_posts = false;
  // The work starts from inside the loop, so the window is already running when the worker's calls
  // arrive.
  backend().Post([&] {
    backend().RunInBackground(
        [&] {
          worker_on_ui = backend().OnUiThread();
          for (int i = 0; i < kPosts; ++i) {
            backend().Post([&, i] {
              if (!backend().OnUiThread()) ++off_thread;
              posted.push_back(i);
            });
          }
          // Call blocks the worker until the function has run on the user-interface thread. This
          // is why `called` can be a plain bool: the worker reads it only after the write is
          // complete.
          backend().Call([&] {
            if (!backend().OnUiThread()) ++off_thread;
            called = true;
          });
          // Call returns once its call has run.
          if (!called) ++off_thread;
        },
        [&] {
          if (!backend().OnUiThread()) ++off_thread;
          // Checks that all 200 posts had run by the time the done function was called; ending the
          // window here also proves that function ran at all.
          done_after_posts = static_cast<int>(posted.size()) == kPosts;
          peer->End(5);
        });
  });
  EXPECT_EQ(peer->RunModal(), 5);
  EXPECT_FALSE(worker_on_ui);
  EXPECT_EQ(off_thread, 0);
  EXPECT_TRUE(called);
  EXPECT_TRUE(done_after_posts) << "done comes after every call the work posted";
  std::vector<int> expected(kPosts);
  for (int i = 0; i < kPosts; ++i) expected[i] = i;
  EXPECT_EQ(posted, expected);
}

TEST_P(DialogPeerContract, ABlockedWindowTakesOnlyTheRequestToStop) {
  const std::vector<std::string>& paths = GetParam().drop_paths;
  const struct {
    const char* name;
    std::function<void(PeerProbe&, DialogPeer&)> act;
    int interrupts;  // while blocked
    std::vector<int> commands_unblocked;
    std::size_t drops_unblocked;
  } cases[] = {
      {"Return",
       [](PeerProbe& p, DialogPeer& w) { p.Press(w, Key::kReturn); },
       0,
       {ids::kOther},
       0},
      {"Escape",
       [](PeerProbe& p, DialogPeer& w) { p.Press(w, Key::kEscape); },
       1,
       {ids::kCancel},
       0},
      {"the close box", [](PeerProbe& p, DialogPeer& w) { p.CloseBox(w); }, 1, {ids::kCancel}, 0},
      {"a click", [](PeerProbe& p, DialogPeer& w) { p.Click(w, ids::kOk); }, 0, {ids::kOk}, 0},
      {"a drop", [&](PeerProbe& p, DialogPeer& w) { p.DropFiles(w, 0, paths); }, 0, {}, 1},
      {"typing", [](PeerProbe& p, DialogPeer& w) { p.Type(w, ids::kName, "typed"); }, 0, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeardEvents events;
    // The window takes drops, so a drop that goes unheard while blocked was stopped by the block
    // and not by a lack of takers.
    events.takes_drops = {0};
    auto peer = Open(ids::kMain, events);
    ASSERT_TRUE(peer);
    peer->SetText(ids::kName, "kept");
    // The starting values match no expected result, so a step that did not run shows up as a
    // failure.
    int blocked_interrupts = -1;
    std::size_t blocked_commands = 99, blocked_drops = 99;
    std::string blocked_text;
    RunSteps(*peer, {[&] {
                       // The focus is set before the block, so keys are aimed at the field and
                       // only the block can keep them from acting.
                       probe().Focus(*peer, ids::kName);
                       peer->BlockInput(true);
                       c.act(probe(), *peer);
                     },
                     [&] {
                       // Read one step after the action, when anything it posted has arrived. For
                       // Escape that is one interrupt and no command.
                       blocked_interrupts = events.interrupts;
                       blocked_commands = events.commands.size();
                       blocked_drops = events.drops.size();
                       blocked_text = peer->Text(ids::kName);
                       peer->BlockInput(false);
                       // Sets the focus again, so the repeated key goes to the field whatever
                       // blocking did to the focus.
                       probe().Focus(*peer, ids::kName);
                       c.act(probe(), *peer);
                     },
                     [] {}});
    EXPECT_EQ(blocked_interrupts, c.interrupts);
    EXPECT_EQ(blocked_commands, 0u);
    EXPECT_EQ(blocked_drops, 0u);
    EXPECT_EQ(blocked_text, "kept");
    // The whole list is compared, so input held back during the block and delivered later would
    // show as a second command.
    EXPECT_EQ(events.commands, c.commands_unblocked) << "the window takes input again";
    EXPECT_EQ(events.drops.size(), c.drops_unblocked);
    EXPECT_EQ(events.interrupts, c.interrupts) << "no request to stop once unblocked";
  }
}

TEST_P(DialogPeerContract, TheBusyIndicatorShowsItsTextAndItsStopButtonAsksToStop) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a count", " 処理中: 7 "},
      {"done of a total that grows", " 処理中: ファイル 3 / 8 以上 (37%、総数は増えます) "},
      {"a removal", " 削除中: 1 / 3 (33%) "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeardEvents events;
    auto peer = Open(ids::kMain, events);
    ASSERT_TRUE(peer);
    std::string shown, replaced, hidden, unblocked;
    int interrupts = -1;
    RunSteps(*peer, {[&] {
                       // An expectation, not an assertion: a return from inside the step would
                       // skip the rest of it but not stop the script.
                       EXPECT_EQ(probe().BusyText(*peer), "") << "hidden until shown";
                       peer->BlockInput(true);
                       peer->ShowBusy(c.text);
                       shown = probe().BusyText(*peer);
                       probe().ClickStop(*peer);
                     },
                     [&] {
                       interrupts = events.interrupts;
                       peer->ShowBusy(" 処理中: 8 ");
                       replaced = probe().BusyText(*peer);
                       // An empty text is the request to hide the indicator.
                       peer->ShowBusy({});
                       hidden = probe().BusyText(*peer);
                       // Shown once more so that BlockInput(false) alone has to hide it, without
                       // an empty ShowBusy.
                       peer->ShowBusy(c.text);
                       peer->BlockInput(false);
                       unblocked = probe().BusyText(*peer);
                     },
                     [] {}});
    EXPECT_EQ(shown, c.text);
    EXPECT_EQ(interrupts, 1) << "the stop button asks to stop";
    EXPECT_EQ(replaced, " 処理中: 8 ");
    EXPECT_EQ(hidden, "");
    EXPECT_EQ(unblocked, "") << "a window taking input again shows no busy indicator";
    // Stop is reported through Interrupt alone; it must not also arrive as a command.
    EXPECT_TRUE(events.commands.empty());
  }
}

// No loop is run, so the layout must already be in place when the window has been created.
TEST_P(DialogPeerContract, ControlsStandWhereTheirDialogUnitsSay) {
  HeardEvents events;
  auto peer = Open(ids::kMain, events);
  ASSERT_TRUE(peer);
  const BaseUnits units = probe().Units(*peer);
  EXPECT_GT(units.x, 0);
  EXPECT_GT(units.y, units.x) << "a dialog font is taller than wide";
  for (const ControlTemplate& control : kMainControls) {
    SCOPED_TRACE(control.id);
    // By the usual rule x counts quarters and y eighths of the base units. With units of 8 by 16,
    // kName's 48, 4, 120, 12 becomes 96, 8, 240, 24 pixels.
    const PixelRect expected = ToPixels(units, control.x, control.y, control.cx, control.cy);
    const PixelRect shown = probe().ControlRect(*peer, control.id);
    EXPECT_EQ(shown.x, expected.x);
    EXPECT_EQ(shown.y, expected.y);
    EXPECT_EQ(shown.width, expected.width);
    // A combo box's template height holds its drop-down list; the field is one line high.
    if (control.kind == ControlKind::kComboBox) {
      // With the same 8 by 16 units the template height of 60 makes 120 pixels, so the field must
      // be at least 16 and less than 120 high.
      EXPECT_LT(shown.height, expected.height);
      EXPECT_GE(shown.height, units.y);
    } else {
      EXPECT_EQ(shown.height, expected.height);
    }
  }
}

}  // namespace
}  // namespace zandrel::shell::contract
