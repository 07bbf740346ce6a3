#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zandrel::shell {

// What a control of a dialog template is.
enum class ControlKind {
  kPushButton,
  kStatic,  // a label
  kIcon,    // a static picture of an icon resource
  kEdit,
  kComboBox,  // a drop-down with an edit field
  kListView,
};

// Control styles that change what the shell builds or how it behaves.
enum class Style : std::uint32_t {
  kNone = 0,
  kVisible = 1u << 0,
  kDisabled = 1u << 1,
  kTabStop = 1u << 2,
  kGroup = 1u << 3,
  kDefPushButton = 1u << 4,  // a button drawn as the default one
  kFlat = 1u << 5,
  kNoPrefix = 1u << 6,  // an ampersand shows as itself
  kMultiLine = 1u << 7,
  kAutoVScroll = 1u << 8,
  kAutoHScroll = 1u << 9,
  kWantReturn = 1u << 10,  // Return inserts a line break
  kBorder = 1u << 11,
  kReport = 1u << 12,
  kSingleSel = 1u << 13,
  kEditLabels = 1u << 14,
  kNoSortHeader = 1u << 15,
};

// Window styles of a dialog template.
enum class WindowStyle : std::uint32_t {
  kNone = 0,
  kPopup = 1u << 0,
  kOverlapped = 1u << 1,
  kVisible = 1u << 2,
  kCaption = 1u << 3,
  kSysMenu = 1u << 4,  // a system menu, and with it the close box
  kMinimizeBox = 1u << 5,
  kMaximizeBox = 1u << 6,
  kThickFrame = 1u << 7,  // a sizing border
  kModalFrame = 1u << 8,
  kSetFont = 1u << 9,
  kAppWindow = 1u << 10,   // a taskbar button of its own
  kToolWindow = 1u << 11,  // a narrow title bar and no taskbar button
};

template <typename E>
constexpr E BitOr(E a, E b) {
  return static_cast<E>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr Style operator|(Style a, Style b) { return BitOr(a, b); }
constexpr WindowStyle operator|(WindowStyle a, WindowStyle b) { return BitOr(a, b); }
// Whether `set` holds every bit of `bits`.
constexpr bool Has(Style set, Style bits) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(bits)) ==
         static_cast<std::uint32_t>(bits);
}
constexpr bool Has(WindowStyle set, WindowStyle bits) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(bits)) ==
         static_cast<std::uint32_t>(bits);
}

// The id of a control that the program never addresses (a label).
inline constexpr int kStaticId = -1;

// One control of a dialog template; positions and sizes in dialog units.
struct ControlTemplate {
  int id;
  ControlKind kind;
  std::string_view text;  // UTF-8
  int x, y, cx, cy;
  Style style;
  int icon = 0;  // the icon resource of a kIcon control
  // What assistive technology names the control by; empty: its text (a button's without the
  // mnemonic mark), or for a control without text the label beside it.
  std::string_view name = {};
  // What it says of the control besides its name: what the control is for.
  std::string_view description = {};
};

// A dialog template: the window and its controls in template order, which is the tab order.
struct DialogTemplate {
  int id;
  std::string_view caption;
  std::string_view font;
  int point_size;
  int cx, cy;  // the client area, in dialog units
  WindowStyle style;
  int menu;  // the menu bar's resource id, 0 for none
  std::span<const ControlTemplate> controls;
};

enum class MenuKind { kCommand, kPopup, kSeparator };

// One item of a menu; a kPopup holds its drop-down's items.
struct MenuItem {
  MenuKind kind;
  std::string_view text;
  int id;
  std::span<const MenuItem> items = {};
};

struct MenuTemplate {
  int id;
  std::span<const MenuItem> items;
};

struct StringEntry {
  int id;
  std::string_view text;
};

// One image of an icon resource, as XPM rows (width, height, colours, then pixels).
struct IconImage {
  int size;
  std::span<const char* const> xpm;
};

struct IconResource {
  int id;
  std::span<const IconImage> images;
};

// What the shell and its backends show of their own, in the program's words (UTF-8).
struct ShellTexts {
  std::string_view yes;               // a question's yes button
  std::string_view no;                // and its no button
  std::string_view help_caption;      // the help window's caption
  std::string_view help_file;         // the help file, from the folder above the executable's
  std::string_view help_missing;      // the notice before the path of a help file not opened
  std::string_view stop;              // the busy indicator's stop button
  std::string_view stop_description;  // what that button does, for assistive technology
  std::string_view restore;           // the window menu's items
  std::string_view minimize;
  std::string_view close;
  std::string_view unspellable_typed;    // a character typed that the code page cannot spell (%s)
  std::string_view unspellable_dropped;  // a dropped name with such a character (%s)
  std::string_view ui_font;              // the font of menus, message boxes and the help window
  std::string_view fallback_font;        // the font used where a window's font is missing
};

// Everything a program's resource file declares.
struct Resources {
  std::span<const DialogTemplate> dialogs;
  std::span<const MenuTemplate> menus;
  std::span<const StringEntry> strings;
  std::span<const IconResource> icons;
  ShellTexts texts;

  // The dialog template `id`; nullptr when there is none.
  const DialogTemplate* Dialog(int id) const;
  const MenuTemplate* Menu(int id) const;
  // String `id`; "" when the table holds none.
  std::string_view String(int id) const;
  const IconResource* Icon(int id) const;
};

}  // namespace zandrel::shell
