#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ui/shell/backend.h"
#include "ui/shell/dialog_units.h"

namespace zandrel::shell::contract {

// A key the suite presses.
enum class Key { kReturn, kEscape };

// What the suite needs of a backend's windows besides DialogPeer: to act as the user does and to
// see what the window shows. Each call acts at once, as the system's own input would; what the
// window does with it may come later, from its event loop.
class PeerProbe {
 public:
  virtual ~PeerProbe() = default;
  // Presses `key` at the control that holds the focus, or at the window when none does.
  virtual void Press(DialogPeer& peer, Key key) = 0;
  // Asks to close the window as its close box does.
  virtual void CloseBox(DialogPeer& peer) = 0;
  // Clicks push button `id`.
  virtual void Click(DialogPeer& peer, int id) = 0;
  // Gives control `id` the focus.
  virtual void Focus(DialogPeer& peer, int id) = 0;
  // The id of the control holding the focus; 0 when none does.
  virtual int FocusedControl(const DialogPeer& peer) const = 0;
  // Gives control `id` the focus and replaces what it holds by `text` (UTF-8), typed as the user
  // types it.
  virtual void Type(DialogPeer& peer, int id, std::string_view text) = 0;
  // Drops the local `paths` (bytes of the system code page) on control `id`, or on the window
  // itself for 0, as a file manager does.
  virtual void DropFiles(DialogPeer& peer, int id, const std::vector<std::string>& paths) = 0;
  // Control `id`'s rectangle in the window's client area, in pixels.
  virtual PixelRect ControlRect(const DialogPeer& peer, int id) const = 0;
  // The dialog base units of the window's font.
  virtual BaseUnits Units(const DialogPeer& peer) const = 0;
  // The busy indicator's text (UTF-8) while it and its stop button show; "" while hidden.
  virtual std::string BusyText(const DialogPeer& peer) const = 0;
  // Clicks the busy indicator's stop button.
  virtual void ClickStop(DialogPeer& peer) = 0;
};

// One backend under the contract suite.
struct PeerBackendUnderTest {
  std::string name;
  std::function<Backend&()> backend;  // alive for the whole test program
  std::function<PeerProbe&()> probe;
  // Absolute paths as a file manager drops them on this system (they need not exist).
  std::vector<std::string> drop_paths;
};

// What a window of the suite told its events, in order.
struct HeardEvents final : DialogEvents {
  void Command(int id) override { commands.push_back(id); }
  void SysCommand(int id) override { sys_commands.push_back(id); }
  bool TakesDrops(int control_id) const override;
  void DropFiles(int control_id, std::vector<std::string> paths) override {
    drops.push_back({control_id, std::move(paths)});
  }
  void Interrupt() override { ++interrupts; }

  struct Drop {
    int control_id;
    std::vector<std::string> paths;
    bool operator==(const Drop&) const = default;
  };
  std::vector<int> takes_drops;  // the controls that take drops (0: the window)
  std::vector<int> commands;
  std::vector<int> sys_commands;
  std::vector<Drop> drops;
  int interrupts = 0;
};

// The suite: instantiate it with INSTANTIATE_TEST_SUITE_P(Name, DialogPeerContract,
// ::testing::Values(PeerBackendUnderTest{...}), PeerContractName).
class DialogPeerContract : public ::testing::TestWithParam<PeerBackendUnderTest> {
 protected:
  void SetUp() override;

  Backend& backend() const { return GetParam().backend(); }
  PeerProbe& probe() const { return GetParam().probe(); }
  // Builds the suite's window `dialog_id` over `events`, owned by `owner`.
  std::unique_ptr<DialogPeer> Open(int dialog_id, DialogEvents& events,
                                   DialogPeer* owner = nullptr);
  // Runs `peer` modally: each step runs from its event loop, after what the step before it
  // posted; the window then ends with kScriptEnd. Returns RunModal's result.
  int RunSteps(DialogPeer& peer, std::vector<std::function<void()>> steps);

  static constexpr int kScriptEnd = 1000;
};

// Names the backend in test output.
void PrintTo(const PeerBackendUnderTest& backend, std::ostream* out);
// The test name of a backend.
std::string PeerContractName(const ::testing::TestParamInfo<PeerBackendUnderTest>& info);

// The ids of the suite's windows and controls.
namespace ids {
inline constexpr int kMain = 7001;       // a form with a default button
inline constexpr int kNoDefault = 7002;  // the same without one
inline constexpr int kDisabledDefault = 7003;
inline constexpr int kLabelFirst = 7004;  // a label, then a disabled edit, before its tab stops
inline constexpr int kInner = 7005;       // a small window opened over another
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kName = 10;    // a one-line edit
inline constexpr int kNotes = 11;   // a multi-line edit that takes Return
inline constexpr int kChoice = 12;  // a combo box
inline constexpr int kList = 13;    // a report list view
inline constexpr int kOther = 20;   // a button, the default one of kMain
inline constexpr int kLabel = 30;
}  // namespace ids

// The suite's resources: its windows, for a backend's UseResources.
const Resources& ContractResources();

}  // namespace zandrel::shell::contract
