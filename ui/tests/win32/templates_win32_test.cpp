// Each dialog template as the system's dialog manager builds it: the client area and every
// control where the shell's dialog-unit conversion puts them, with the styles that matter.
#include <gtest/gtest.h>

#include "ui/resources.h"
#include "ui/shell/dialog_units.h"
#include "ui/tests/win32/win32_ui_support.h"

namespace zandrel::ui::wintest {
namespace {

using shell::ControlKind;
using shell::ControlTemplate;
using shell::DialogTemplate;
using shell::PixelRect;

// Builds the dialog templates through the Win32 backend and measures the resulting windows against
// the template data. The expected rectangles come from the shell's own unit conversion, fed with
// base units measured from the font of the live dialog, so the checks hold whatever font size the
// system gives. A further test compares style bits from a table, and the last one looks at the
// labels of the main dialog. The dialogs need an event receiver, and this one ignores what it is
// told and refuses drops.
class NoEvents final : public shell::DialogEvents {
 public:
  void Command(int) override {}
  void SysCommand(int) override {}
  bool TakesDrops(int) const override { return false; }
  void DropFiles(int, std::vector<std::string>) override {}
};

// The base units of the dialog's own font, measured as the dialog manager measures them.
shell::BaseUnits UnitsOf(HWND dialog) {
  HDC dc = ::GetDC(dialog);
  // The dialog's font must be selected before measuring, or the extent and height would be those
  // of the context's default font. The old font goes back before the context is released.
  HGDIOBJ old =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)));
  const std::wstring letters = W(shell::kBaseUnitLetters);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, letters.c_str(), static_cast<int>(letters.size()), &extent);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(dialog, dc);
  return shell::BaseUnitsOf(extent.cx, metrics.tmHeight);
}

// Gives the outer rectangle of a control in its parent's client coordinates. Both corners are
// mapped as two points: with the parent's client origin at (100, 200) on the screen, a control at
// (110, 220) comes out at (10, 20).
PixelRect RectOf(HWND control) {
  RECT box{};
  ::GetWindowRect(control, &box);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&box), 2);
  return {box.left, box.top, box.right - box.left, box.bottom - box.top};
}

class TemplatesWin32 : public ::testing::Test {
 protected:
  // The peer refers to the fixture's backend and events, so tests keep it in a local variable that
  // is destroyed before them.
  std::unique_ptr<shell::DialogPeer> Build(const DialogTemplate& dialog) {
    return backend_.CreateDialog(dialog, ZandrelResources(), events_, nullptr);
  }
  shell::win32::Win32Backend backend_;
  NoEvents events_;
};

TEST_F(TemplatesWin32, EveryControlStandsWhereTheDialogUnitConversionPutsIt) {
  backend_.UseResources(ZandrelResources());
  for (const DialogTemplate& dialog : ZandrelResources().dialogs) {
    SCOPED_TRACE("template " + std::to_string(dialog.id));
    std::unique_ptr<shell::DialogPeer> peer = Build(dialog);
    ASSERT_NE(peer, nullptr);
    // The cast relies on the Win32 backend making peers of this type; the peer owns the window, so
    // it must stay alive while the handle is used.
    HWND window = static_cast<shell::win32::Win32DialogPeer&>(*peer).window();
    const shell::BaseUnits units = UnitsOf(window);
    EXPECT_GT(units.x, 0);
    RECT client{};
    ::GetClientRect(window, &client);
    // A client rectangle starts at (0, 0), so its right and bottom are directly comparable with
    // the converted width and height.
    const PixelRect size = shell::ToPixels(units, 0, 0, dialog.cx, dialog.cy);
    EXPECT_EQ(client.right, size.width);
    EXPECT_EQ(client.bottom, size.height) << "the menu bar takes nothing from the client area";
    EXPECT_EQ(TextOf(window), W(dialog.caption));
    // Children are paired with template entries by position, which relies on the dialog manager
    // creating them in template order. Only direct children are visited, so the edit field inside
    // a combo box does not upset the pairing.
    HWND child = ::GetWindow(window, GW_CHILD);
    for (const ControlTemplate& control : dialog.controls) {
      SCOPED_TRACE("control " + std::to_string(control.id) + " at " + std::to_string(control.x) +
                   "," + std::to_string(control.y));
      ASSERT_NE(child, nullptr) << "a control is missing";
      const PixelRect want = shell::ToPixels(units, control.x, control.y, control.cx, control.cy);
      const PixelRect got = RectOf(child);
      EXPECT_EQ(got.x, want.x);
      EXPECT_EQ(got.y, want.y);
      if (control.kind == ControlKind::kIcon) {
        // A static icon takes the icon's size, whatever the template says.
        EXPECT_EQ(got.width, 32);
        EXPECT_EQ(got.height, 32);
      } else if (control.kind == ControlKind::kComboBox) {
        // The template's height is the drop-down list's; the field is one line of the font.
        EXPECT_EQ(got.width, want.width);
        // With a font 16 pixels high the closed field is expected to be 24 pixels high.
        EXPECT_EQ(got.height, units.y + 8);
      } else {
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
      }
      // Controls with the static id share it, so it identifies none of them, and only their
      // position in the walk does.
      if (control.id != shell::kStaticId) {
        EXPECT_EQ(::GetDlgCtrlID(child), control.id);
      }
      if (control.kind != ControlKind::kIcon && control.kind != ControlKind::kListView) {
        EXPECT_EQ(TextOf(child), W(control.text));
      }
      child = ::GetWindow(child, GW_HWNDNEXT);
    }
  }
}

TEST_F(TemplatesWin32, TheStylesThatMatterReachTheWindows) {
  // One row for each window or control: the bits of style_set and ex_set must all be present, and
  // those of style_clear must all be absent. A 0 in a mask checks nothing.
  struct Case {
    int dialog;
    int control;      // 0: the window itself
    DWORD style_set;  // styles are 32 bits on every Windows, whatever the width of LONG_PTR
    DWORD style_clear;
    DWORD ex_set;
  } cases[] = {
      {IDD_ZANDREL_DIALOG, 0, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
       WS_MAXIMIZEBOX | WS_THICKFRAME | WS_POPUP, WS_EX_APPWINDOW | WS_EX_ACCEPTFILES},
      {IDD_ABOUTBOX, 0, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_MINIMIZEBOX, 0},
      {IDD_CONFIG, 0, WS_POPUP | WS_CAPTION, WS_SYSMENU, WS_EX_APPWINDOW},
      {IDD_ALART, 0, WS_POPUP | WS_CAPTION, WS_SYSMENU, WS_EX_TOOLWINDOW},
      {IDD_ZANDREL_DIALOG, 1, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 0},
      {IDD_ZANDREL_DIALOG, 2, WS_TABSTOP, WS_VISIBLE, 0},
      {IDD_ZANDREL_DIALOG, IDC_RESULT_LOG,
       ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | WS_BORDER | WS_TABSTOP,
       ES_READONLY | WS_VSCROLL | WS_HSCROLL, 0},
      {IDD_ZANDREL_DIALOG, IDC_TO, CBS_DROPDOWN | WS_TABSTOP, CBS_AUTOHSCROLL, 0},
      {IDD_ZANDREL_DIALOG, IDC_FROM, CBS_DROPDOWN | WS_TABSTOP, CBS_AUTOHSCROLL, 0},
      {IDD_ZANDREL_DIALOG, ID_HELP_FINDER, BS_FLAT | WS_TABSTOP, BS_DEFPUSHBUTTON, 0},
      {IDD_CONFIG, 1, BS_DEFPUSHBUTTON | WS_DISABLED, 0, 0},
      {IDD_CONFIG, IDC_FILE_TYPES,
       LVS_REPORT | LVS_SINGLESEL | LVS_EDITLABELS | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP, 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dialog) + "/" + std::to_string(c.control));
    // The template is dereferenced at once, so a row may only name a dialog that the resources
    // hold.
    std::unique_ptr<shell::DialogPeer> peer = Build(*ZandrelResources().Dialog(c.dialog));
    ASSERT_NE(peer, nullptr);
    HWND window = static_cast<shell::win32::Win32DialogPeer&>(*peer).window();
    HWND target = c.control == 0 ? window : ::GetDlgItem(window, c.control);
    ASSERT_NE(target, nullptr);
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(target, GWL_STYLE));
    const DWORD ex = static_cast<DWORD>(::GetWindowLongPtrW(target, GWL_EXSTYLE));
    // The dialog manager draws a border of an edit or a list as a sunken edge.
    DWORD want = c.style_set;
    // The window itself is excluded because WS_CAPTION includes the WS_BORDER bit, and dropping it
    // would weaken the caption check. For the log control, a sunken edge removes only WS_BORDER
    // from the wanted bits; ES_MULTILINE and the others are still required.
    if ((want & WS_BORDER) && c.control != 0 && (ex & WS_EX_CLIENTEDGE)) want &= ~WS_BORDER;
    // Comparing with the whole mask demands every wanted bit; a test for non-zero would pass with
    // just one of them.
    EXPECT_EQ(style & want, want) << std::hex << style;
    EXPECT_EQ(style & c.style_clear, 0u) << std::hex << style;
    EXPECT_EQ(ex & c.ex_set, c.ex_set) << std::hex << ex;
  }
}

// Every label shows an ampersand as itself: "D&D" makes no mnemonic.
TEST_F(TemplatesWin32, LabelsShowTheirAmpersands) {
  std::unique_ptr<shell::DialogPeer> peer = Build(*ZandrelResources().Dialog(IDD_ZANDREL_DIALOG));
  ASSERT_NE(peer, nullptr);
  HWND window = static_cast<shell::win32::Win32DialogPeer&>(*peer).window();
  int labels = 0;
  for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t type[32] = L"";
    ::GetClassNameW(child, type, 32);
    // Labels are recognised by the window class and the id -1, so a static control with an id of
    // its own is not counted.
    if (std::wstring(type) != L"Static" || ::GetDlgCtrlID(child) != -1) continue;
    ++labels;
    EXPECT_NE(::GetWindowLongPtrW(child, GWL_STYLE) & SS_NOPREFIX, 0) << TextOf(child).size();
  }
  // The exact count keeps the loop from passing with no label found, and must change when a label
  // is added to or removed from the main dialog.
  EXPECT_EQ(labels, 9);
}

}  // namespace
}  // namespace zandrel::ui::wintest
