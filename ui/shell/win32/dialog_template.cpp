/*
 * Translates the shell's own dialog descriptions into the binary template that the Windows dialog
 * manager reads. The style functions map the shell's flags to window style bits, and
 * BuildDialogTemplate writes header, font and controls in order through a TemplateWriter. The
 * format has no field names or offsets, so the order and width of the writes are the layout: one
 * word too many or too few shifts whatever follows.
 */
#include "ui/shell/win32/dialog_template.h"

#include <string>

#include "ui/shell/win32/code_page_converter.h"
#include "ui/shell/win32/windows_api.h"

namespace zandrel::shell::win32 {
namespace {

// The class ordinals of the predefined controls.
constexpr std::uint16_t kButtonClass = 0x0080;
constexpr std::uint16_t kEditClass = 0x0081;
constexpr std::uint16_t kStaticClass = 0x0082;
constexpr std::uint16_t kComboBoxClass = 0x0085;

// Collects the template as 16-bit words, the unit in which its texts and small fields are stored.
class TemplateWriter {
 public:
  void Word(std::uint16_t value) { words_.push_back(value); }
  void Dword(std::uint32_t value) {
    // The low word goes first, as in memory on Windows: 0x12345678 is written as 0x5678, then
    // 0x1234.
    Word(static_cast<std::uint16_t>(value & 0xFFFF));
    Word(static_cast<std::uint16_t>(value >> 16));
  }
  // Keeps the low 16 bits, so the value must fit a signed 16-bit field; -1 becomes 0xFFFF.
  void Short(int value) { Word(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))); }
  void Text(std::wstring_view text) {
    for (wchar_t c : text) Word(static_cast<std::uint16_t>(c));
    Word(0);
  }
  // 0xFFFF in place of a text's first character tells the reader that a class number follows.
  void Ordinal(std::uint16_t value) {
    Word(0xFFFF);
    Word(value);
  }
  // Each item starts on a DWORD boundary.
  void AlignDword() {
    // Two words make a DWORD, so an odd count needs one zero word of padding: 33 words become 34.
    if (words_.size() % 2 != 0) Word(0);
  }
  // Moves the words out, so it comes last.
  std::vector<std::uint16_t> Take() { return std::move(words_); }

 private:
  std::vector<std::uint16_t> words_;
};

std::uint32_t CommonStyleOf(Style style) {
  std::uint32_t bits = WS_CHILD | WS_CLIPSIBLINGS;
  if (Has(style, Style::kVisible)) bits |= WS_VISIBLE;
  if (Has(style, Style::kDisabled)) bits |= WS_DISABLED;
  if (Has(style, Style::kTabStop)) bits |= WS_TABSTOP;
  if (Has(style, Style::kGroup)) bits |= WS_GROUP;
  if (Has(style, Style::kBorder)) bits |= WS_BORDER;
  return bits;
}

}  // namespace

std::uint32_t DialogStyleOf(WindowStyle style) {
  // DS_SETFONT is set whatever the template says, because BuildDialogTemplate writes the font
  // fields unconditionally and the dialog manager reads them only with this bit. kVisible,
  // kOverlapped and kSetFont therefore add nothing here.
  std::uint32_t bits = DS_SETFONT | DS_CENTER;
  if (Has(style, WindowStyle::kPopup)) bits |= WS_POPUP;
  if (Has(style, WindowStyle::kCaption)) bits |= WS_CAPTION;
  if (Has(style, WindowStyle::kSysMenu)) bits |= WS_SYSMENU;
  if (Has(style, WindowStyle::kMinimizeBox)) bits |= WS_MINIMIZEBOX;
  if (Has(style, WindowStyle::kMaximizeBox)) bits |= WS_MAXIMIZEBOX;
  if (Has(style, WindowStyle::kThickFrame)) bits |= WS_THICKFRAME;
  if (Has(style, WindowStyle::kModalFrame)) bits |= DS_MODALFRAME;
  return bits;
}

std::uint32_t DialogExStyleOf(WindowStyle style) {
  std::uint32_t bits = 0;
  if (Has(style, WindowStyle::kAppWindow)) bits |= WS_EX_APPWINDOW;
  if (Has(style, WindowStyle::kToolWindow)) bits |= WS_EX_TOOLWINDOW;
  return bits;
}

// The low style bits mean different things to each window class, so they are chosen by kind, on
// top of the bits common to all controls.
std::uint32_t ControlStyleOf(const ControlTemplate& control) {
  const Style style = control.style;
  std::uint32_t bits = CommonStyleOf(style);
  switch (control.kind) {
    case ControlKind::kPushButton:
      bits |= Has(style, Style::kDefPushButton) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      if (Has(style, Style::kFlat)) bits |= BS_FLAT;
      break;
    case ControlKind::kStatic:
      bits |= SS_LEFT;
      if (Has(style, Style::kNoPrefix)) bits |= SS_NOPREFIX;
      break;
    case ControlKind::kIcon:
      bits |= SS_ICON;
      break;
    case ControlKind::kEdit:
      bits |= ES_LEFT;
      if (Has(style, Style::kMultiLine)) bits |= ES_MULTILINE;
      if (Has(style, Style::kAutoVScroll)) bits |= ES_AUTOVSCROLL;
      if (Has(style, Style::kAutoHScroll)) bits |= ES_AUTOHSCROLL;
      if (Has(style, Style::kWantReturn)) bits |= ES_WANTRETURN;
      break;
    case ControlKind::kComboBox:
      bits |= CBS_DROPDOWN;
      if (Has(style, Style::kAutoHScroll)) bits |= CBS_AUTOHSCROLL;
      break;
    case ControlKind::kListView:
      if (Has(style, Style::kReport)) bits |= LVS_REPORT;
      if (Has(style, Style::kSingleSel)) bits |= LVS_SINGLESEL;
      if (Has(style, Style::kEditLabels)) bits |= LVS_EDITLABELS;
      if (Has(style, Style::kNoSortHeader)) bits |= LVS_NOSORTHEADER;
      break;
  }
  return bits;
}

std::vector<std::uint16_t> BuildDialogTemplate(const DialogTemplate& dialog) {
  TemplateWriter out;
  out.Word(1);       // dlgVer
  out.Word(0xFFFF);  // signature: the extended template
  out.Dword(0);      // helpID
  out.Dword(DialogExStyleOf(dialog.style));
  out.Dword(DialogStyleOf(dialog.style));
  // Must equal the number of items written by the loop below, since the dialog manager reads that
  // many.
  out.Word(static_cast<std::uint16_t>(dialog.controls.size()));
  // Position 0, 0; DS_CENTER makes the system choose the place.
  out.Short(0);
  out.Short(0);
  out.Short(dialog.cx);
  out.Short(dialog.cy);
  out.Word(0);  // no menu
  out.Word(0);  // the dialog class
  out.Text(WindowTextOf(dialog.caption));
  out.Word(static_cast<std::uint16_t>(dialog.point_size));
  out.Word(FW_NORMAL);
  // Two byte fields share this word: DEFAULT_CHARSET is 1, so 0x0100 lies in memory as 00 01.
  out.Word(DEFAULT_CHARSET << 8);  // italic 0, then the character set
  out.Text(WindowTextOf(dialog.font));
  for (const ControlTemplate& control : dialog.controls) {
    // The texts before an item have varying lengths, so the padding is worked out anew for each
    // one.
    out.AlignDword();
    out.Dword(0);  // helpID
    out.Dword(0);  // exStyle
    out.Dword(ControlStyleOf(control));
    out.Short(control.x);
    out.Short(control.y);
    out.Short(control.cx);
    out.Short(control.cy);
    // The extended template has 32-bit ids: kStaticId, -1, is written as 0xFFFFFFFF.
    out.Dword(static_cast<std::uint32_t>(control.id));
    switch (control.kind) {
      case ControlKind::kPushButton:
        out.Ordinal(kButtonClass);
        break;
      case ControlKind::kStatic:
      case ControlKind::kIcon:
        out.Ordinal(kStaticClass);
        break;
      case ControlKind::kEdit:
        out.Ordinal(kEditClass);
        break;
      case ControlKind::kComboBox:
        out.Ordinal(kComboBoxClass);
        break;
      case ControlKind::kListView:
        // A list view is a common control without a class number, so its class goes in by name.
        // That class must be registered before the dialog is created.
        out.Text(WC_LISTVIEWW);
        break;
    }
    // An icon's picture is set once the window exists, from the program's own images.
    out.Text(control.kind == ControlKind::kIcon ? std::wstring() : WindowTextOf(control.text));
    out.Word(0);  // no creation data
  }
  return out.Take();
}

}  // namespace zandrel::shell::win32
