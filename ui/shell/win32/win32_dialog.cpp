#include "ui/shell/win32/win32_dialog.h"

#include <algorithm>

#include "platform/win32/wide_text.h"
#include "ui/shell/win32/centre_window.h"
#include "ui/shell/win32/code_page_converter.h"
#include "ui/shell/win32/dialog_template.h"
#include "ui/shell/win32/images.h"
#include "ui/shell/win32/win32_backend.h"
#include "ui/shell/win32/windows_api.h"

namespace zandrel::shell::win32 {
namespace {

// The ids of the busy indicator, beside the template's controls.
constexpr int kBusyId = 0x7F01;
constexpr int kStopId = 0x7F02;

// The buffer has one place more than the length, for the closing zero, and is then cut to what was
// copied: five characters need six places and end as five. A null window gives an empty text.
std::wstring TextOf(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  const int got = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

// Replaces the first mark only and leaves a text without one as it is. Since nothing is formatted,
// a percent sign in the inserted text stays an ordinary character.
std::string Replaced(std::string_view text, std::string_view mark, std::string_view by) {
  std::string out(text);
  const std::size_t at = out.find(mark);
  if (at != std::string::npos) out.replace(at, mark.size(), by);
  return out;
}

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// Moves are left out, so the pointer can still travel over a blocked or disabled window; buttons
// and the wheel count.
bool IsClientMouseMessage(UINT message) {
  return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEMOVE;
}

}  // namespace

Win32DialogPeer::Win32DialogPeer(Win32Backend& backend, const DialogTemplate& dialog,
                                 const Resources& resources, DialogEvents& events, HWND owner)
    : backend_(backend), dialog_(dialog), resources_(resources), events_(events), owner_(owner) {
  // The words have to outlive the creation call below. During that call DialogProc already
  // receives WM_INITDIALOG and stores the window handle.
  const std::vector<std::uint16_t> words = BuildDialogTemplate(dialog);
  window_ = ::CreateDialogIndirectParamW(
      ::GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), owner,
      &Win32DialogPeer::DialogProc, reinterpret_cast<LPARAM>(this));
  // The peer then stays without a window. CreateDialog checks for this, and the destructor copes
  // with it.
  if (window_ == nullptr) return;
  if (const MenuTemplate* menu = dialog.menu ? resources.Menu(dialog.menu) : nullptr) {
    // The template names no menu: the bar is set now and the window grows by its height.
    RECT client{};
    ::GetClientRect(window_, &client);
    menu_ = MenuOf(*menu);
    ::SetMenu(window_, menu_);
    // The outer size is worked out from the client area as it was before the bar, so the controls
    // keep their room.
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_EXSTYLE));
    RECT frame = client;
    ::AdjustWindowRectEx(&frame, style, TRUE, ex_style);
    ::SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A bar that wraps onto a second line takes from the client area: give it back.
    RECT now{};
    ::GetClientRect(window_, &now);
    // The calculation above allows for a bar of one line. If the client area was 200 high and is
    // now 180, the window grows by the missing 20.
    if (now.bottom < client.bottom) {
      ::SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left,
                     frame.bottom - frame.top + client.bottom - now.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // The busy indicator and its button are not in the template, so they must be given the dialog's
  // font by hand.
  const auto font =
      reinterpret_cast<WPARAM>(reinterpret_cast<HFONT>(::SendMessageW(window_, WM_GETFONT, 0, 0)));
  for (const ControlTemplate& control : dialog.controls) {
    HWND handle = control.id == kStaticId ? nullptr : ::GetDlgItem(window_, control.id);
    // A limit of zero asks for the largest one the control supports, in place of its smaller
    // default.
    if (control.kind == ControlKind::kEdit && handle) ::SendMessageW(handle, EM_SETLIMITTEXT, 0, 0);
    if (control.kind == ControlKind::kComboBox && handle)
      ::SendMessageW(handle, CB_LIMITTEXT, 0, 0);
    if (control.kind == ControlKind::kListView && handle) {
      ::SendMessageW(handle, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                     LVS_EX_FULLROWSELECT);
    }
    // The starting text is what CheckTyped goes back to if the very first character typed cannot
    // be spelled.
    if (control.id != kStaticId) accepted_[control.id] = TextOf(handle);
  }
  // Icon controls: the static whose style shows an icon, in template order.
  for (HWND child = ::GetWindow(window_, GW_CHILD); child;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(child, GWL_STYLE));
    // These low bits mean other things to other classes, but no other style from ControlStyleOf
    // matches SS_ICON, which is 3: a default button has 1, a drop-down combo box 2, and a report
    // list with single selection 1 | 4 = 5.
    if ((style & SS_TYPEMASK) != SS_ICON) continue;
    for (const ControlTemplate& control : dialog.controls) {
      if (control.kind != ControlKind::kIcon) continue;
      const IconResource* icon = resources.Icon(control.icon);
      const IconImage* image = icon ? ImageOf(*icon, 32) : nullptr;
      if (image && !control_icon_) control_icon_ = IconOf(*image);
    }
    if (control_icon_)
      ::SendMessageW(child, STM_SETICON, reinterpret_cast<WPARAM>(control_icon_), 0);
  }
  // Files dropped anywhere on the window reach it (WS_EX_ACCEPTFILES on the dialog, which the
  // system finds as the nearest ancestor of the control under the pointer); the window's object
  // decides which it takes.
  ::DragAcceptFiles(window_, TRUE);
  // Both windows start hidden and with a nominal size; ShowBusy measures and places them. Control
  // does not find them, because their ids are not in the template.
  const DWORD busy_style = WS_CHILD | SS_CENTER | SS_CENTERIMAGE | WS_BORDER | SS_NOPREFIX;
  busy_ =
      ::CreateWindowExW(0, L"STATIC", L"", busy_style, 0, 0, 10, 10, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kBusyId)), nullptr, nullptr);
  const std::wstring stop = WindowTextOf(resources.texts.stop);
  stop_ =
      ::CreateWindowExW(0, L"BUTTON", stop.c_str(), WS_CHILD | BS_PUSHBUTTON, 0, 0, 10, 10, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStopId)), nullptr, nullptr);
  ::SendMessageW(busy_, WM_SETFONT, font, FALSE);
  ::SendMessageW(stop_, WM_SETFONT, font, FALSE);
}

Win32DialogPeer::~Win32DialogPeer() {
  // The pointer is cleared first, because destroying the window sends it more messages; DialogProc
  // then ignores them and does not enter a peer that is going away.
  if (window_) {
    ::SetWindowLongPtrW(window_, DWLP_USER, 0);
    ::DestroyWindow(window_);  // the menu bar with it
  }
  // The icons go after the window, which may still use them until it is destroyed.
  for (HICON icon : {big_icon_, small_icon_, control_icon_}) {
    if (icon) ::DestroyIcon(icon);
  }
}

INT_PTR CALLBACK Win32DialogPeer::DialogProc(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(window, DWLP_USER, lparam);
    auto* peer = reinterpret_cast<Win32DialogPeer*>(lparam);
    // CreateDialogIndirectParamW has not returned yet, so the handle is stored here for whatever
    // needs it during creation.
    peer->window_ = window;
    return FALSE;  // the shell puts the focus where it belongs
  }
  auto* peer = reinterpret_cast<Win32DialogPeer*>(::GetWindowLongPtrW(window, DWLP_USER));
  // Messages sent before WM_INITDIALOG find no peer and get the default treatment.
  return peer ? peer->Handle(message, wparam, lparam) : FALSE;
}

INT_PTR Win32DialogPeer::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      HandleCommand(wparam, lparam);
      return TRUE;
    case WM_CLOSE:
      RequestClose();
      return TRUE;
    case WM_SYSCOMMAND: {
      const int command = static_cast<int>(wparam & 0xFFF0);
      const bool own = wparam < 0xF000;
      if (command == kScClose || command == kScMinimize || command == kScRestore ||
          command == kScMove || own) {
        if (blocked_ && command == kScClose) {
          events_.Interrupt();
        } else if (!(blocked_ && own)) {
          last_sys_command_ = wparam;
          last_sys_point_ = lparam;
          events_.SysCommand(own ? static_cast<int>(wparam) : command);
        }
        ::SetWindowLongPtrW(window_, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DROPFILES:
      Drop(reinterpret_cast<HDROP>(wparam));
      return TRUE;
    case WM_SETCURSOR:
      if (blocked_ && reinterpret_cast<HWND>(wparam) != stop_ && LOWORD(lparam) == HTCLIENT) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        ::SetWindowLongPtrW(window_, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    case WM_HELP:
      // A message box over the window sends its F1 here: the help is asked for once.
      if (!blocked_ && ::IsWindowEnabled(window_)) events_.Command(kIdHelp);
      return TRUE;
    case WM_PAINT:
      if (::IsIconic(window_) && big_icon_) {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window_, &paint);
        ::SendMessageW(window_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        RECT client{};
        ::GetClientRect(window_, &client);
        // Centred: (client - icon + 1) / 2 on signed integers, truncated toward zero.
        const int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
        ::DrawIcon(dc, x, y, big_icon_);
        ::EndPaint(window_, &paint);
        return TRUE;
      }
      return FALSE;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<INT_PTR>(big_icon_);
    case WM_ENDSESSION:
      if (wparam) backend_.RequestTermination();
      return TRUE;
    default:
      return FALSE;
  }
}

void Win32DialogPeer::HandleCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  auto* control = reinterpret_cast<HWND>(lparam);
  // A control's handle marks a notification; without one the command comes from a menu, an
  // accelerator or the dialog manager.
  if (control != nullptr && control != window_) {
    // Comes before the general check of blocked_, because this button is meant to work exactly
    // while the window is blocked.
    if (control == stop_) {
      if (code == BN_CLICKED && blocked_) events_.Interrupt();
      return;
    }
    const int full_id = ::GetDlgCtrlID(control);
    if (code == EN_CHANGE || code == CBN_EDITCHANGE) {
      // Text the program sets itself causes the same notification. Only what the user types is
      // counted and checked here; the setters raise the revision on their own.
      if (setting_ == 0) {
        ++revisions_[full_id];
        CheckTyped(full_id);
      }
      return;
    }
    if (code != BN_CLICKED) return;
    // A disabled default button takes no Return.
    if (!::IsWindowEnabled(control)) return;
  } else if (code != 0 && code != 1) {
    return;
  }
  if (blocked_) {
    if (id == IDCANCEL) events_.Interrupt();
    return;
  }
  if (control == nullptr && (id == IDOK || id == IDCANCEL) && code == 0) {
    // Return with no default button in the window and Escape: the dialog manager's ids.
    HWND button = ::GetDlgItem(window_, id);
    // Return does nothing while the window's own OK button is disabled.
    if (id == IDOK && button && !::IsWindowEnabled(button)) return;
  }
  events_.Command(id);
}

void Win32DialogPeer::CheckTyped(int id) {
  HWND control = Control(id);
  if (control == nullptr) return;
  const std::wstring now = TextOf(control);
  const std::string refused = FirstUnspellable(now, backend_.code_page());
  if (refused.empty()) {
    accepted_[id] = now;
    return;
  }
  // The field goes back to its last text; the character is named in the code page's own terms.
  SetWindowTextOf(id, control, accepted_[id]);
  ++revisions_[id];
  HWND edit = control;
  if (HWND inner = ::FindWindowExW(control, nullptr, L"EDIT", nullptr)) edit = inner;
  const auto end = static_cast<LPARAM>(accepted_[id].size());
  ::SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
  const std::string notice = Replaced(backend_.texts().unspellable_typed, "%s", refused);
  backend_.Post([this, notice, alive = window_] {
    if (::IsWindow(alive) && window_ == alive) backend_.Notice(window_, notice);
  });
}

void Win32DialogPeer::Drop(HDROP drop) {
  POINT point{};
  ::DragQueryPoint(drop, &point);
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::wstring> names;
  for (UINT i = 0; i < count; ++i) {
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    std::wstring name(length + 1, L'\0');
    const UINT got = ::DragQueryFileW(drop, i, name.data(), length + 1);
    name.resize(got);
    names.push_back(std::move(name));
  }
  ::DragFinish(drop);
  if (blocked_ || names.empty()) return;  // a drop during a drop is refused
  int id = 0;
  if (HWND child = ::ChildWindowFromPointEx(window_, point, CWP_SKIPINVISIBLE);
      child && child != window_) {
    id = ::GetDlgCtrlID(child);
    if (id == kStaticId || id == kBusyId || id == kStopId) id = 0;
  }
  // A control that takes no drops leaves them to the window.
  if (id != 0 && !events_.TakesDrops(id)) id = 0;
  if (!events_.TakesDrops(id)) return;
  std::vector<std::string> paths;
  for (const std::wstring& name : names) {
    std::optional<std::string> bytes = BytesOf(name, backend_.code_page());
    if (!bytes) {
      backend_.Notice(window_,
                      Replaced(backend_.texts().unspellable_dropped, "%s", Utf8OfWindowText(name)));
      return;
    }
    paths.push_back(std::move(*bytes));
  }
  events_.DropFiles(id, std::move(paths));
}

int Win32DialogPeer::RunModal() {
  if (ended_ || window_ == nullptr) return ended_ ? result_ : -1;
  running_ = true;
  const bool owner_enabled = owner_ != nullptr && ::IsWindowEnabled(owner_);
  if (owner_enabled) ::EnableWindow(owner_, FALSE);
  CentreOverOwner(window_, owner_);
  ::ShowWindow(window_, SW_SHOW);
  ::SetForegroundWindow(window_);
  if (focus_) {
    ::SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus_), TRUE);
  }
  MSG message;
  bool quit = false;
  while (!ended_) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      quit = got == 0;
      break;
    }
    if (PreTranslate(message)) continue;
    // Keys and clicks posted to a window this one disables (its owner) are dropped, as the
    // system drops what the user types or clicks there: the owner never hears them late.
    if ((IsKeyMessage(message.message) || IsClientMouseMessage(message.message)) &&
        !IsOwnWindow(message.hwnd)) {
      HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
      if (root != nullptr && !::IsWindowEnabled(root)) continue;
    }
    if (::IsDialogMessageW(window_, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  if (quit) ::PostQuitMessage(static_cast<int>(message.wParam));
  // The owner takes input again before this window hides, so it becomes the active one.
  if (owner_enabled) ::EnableWindow(owner_, TRUE);
  ::ShowWindow(window_, SW_HIDE);
  if (owner_enabled) ::SetActiveWindow(owner_);
  running_ = false;
  return ended_ ? result_ : -1;
}

bool Win32DialogPeer::IsOwnWindow(HWND window) const {
  return window == window_ || (window != nullptr && ::IsChild(window_, window));
}

// True means that the message is used up and goes no further. Messages for windows outside this
// dialog, such as the backend's hidden one, pass untouched, so posted calls still run while input
// is blocked.
bool Win32DialogPeer::PreTranslate(const MSG& message) {
  if (!IsOwnWindow(message.hwnd)) return false;
  if (blocked_) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
      events_.Interrupt();
      return true;
    }
    if (message.message == WM_SYSKEYDOWN && message.wParam == VK_F4) {
      events_.Interrupt();
      return true;
    }
    // Escape and Alt+F4 were picked out above; all other keys are dropped, and clicks reach the
    // stop button alone.
    if (IsKeyMessage(message.message)) return true;
    if (IsClientMouseMessage(message.message)) return message.hwnd != stop_;
    if (message.message == WM_NCLBUTTONDOWN || message.message == WM_NCLBUTTONDBLCLK) {
      // A press on the menu bar is dropped, as it would open a menu; one on the title bar passes,
      // so the window can still be moved.
      return message.wParam == HTMENU;
    }
    return false;
  }
  // A negative key state means the key is down. With Shift, Ctrl or Alt held, the three keys below
  // keep their standard meaning.
  const bool plain =
      ::GetKeyState(VK_SHIFT) >= 0 && ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_MENU) >= 0;
  if (message.message == WM_KEYDOWN && message.wParam == VK_F1 && plain) {
    events_.Command(kIdHelp);
    return true;
  }
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && plain) return Return();
  if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && plain) return Escape();
  return false;
}

bool Win32DialogPeer::Escape() {
  HWND focus = ::GetFocus();
  const ControlTemplate* focused =
      focus && IsOwnWindow(focus) ? TemplateOf(::GetDlgCtrlID(focus)) : nullptr;
  // A multi-line edit asks the dialog manager for all keys, so Escape would end there and never
  // become IDCANCEL. Elsewhere false is returned and the dialog manager makes the command.
  if (focused == nullptr || focused->kind != ControlKind::kEdit ||
      !Has(focused->style, Style::kMultiLine)) {
    return false;
  }
  RequestClose();
  return true;
}

// Decides what Return does from the control with the focus. False hands the key on to the dialog
// manager and the control; true means it is settled here, even if nothing happened.
bool Win32DialogPeer::Return() {
  HWND focus = ::GetFocus();
  const int focus_id = focus && IsOwnWindow(focus) ? ::GetDlgCtrlID(focus) : 0;
  const ControlTemplate* focused = TemplateOf(focus_id);
  // The focus is then in a grandchild of the window, whose id the template does not list, so its
  // parent is looked up.
  if (focused == nullptr && focus && ::GetParent(focus) != window_) {
    focused = TemplateOf(::GetDlgCtrlID(::GetParent(focus)));  // a combo box's field
  }
  if (focused && focused->kind == ControlKind::kPushButton) {
    events_.Command(focused->id);
    return true;
  }
  // Here the key has to reach the field, which makes a new line of it.
  if (focused && focused->kind == ControlKind::kEdit && Has(focused->style, Style::kWantReturn)) {
    return false;
  }
  if (focused && focused->kind == ControlKind::kComboBox &&
      ::SendMessageW(Control(focused->id), CB_GETDROPPEDSTATE, 0, 0)) {
    return false;  // Return closes the open list first
  }
  if (focused && focused->kind == ControlKind::kListView &&
      ::SendMessageW(Control(focused->id), LVM_GETEDITCONTROL, 0, 0)) {
    return false;  // the label editor takes its own Return
  }
  // The first default button takes it; a disabled one makes Return do nothing.
  for (const ControlTemplate& control : dialog_.controls) {
    if (control.kind != ControlKind::kPushButton || !Has(control.style, Style::kDefPushButton)) {
      continue;
    }
    HWND button = Control(control.id);
    if (button && ::IsWindowVisible(button) && ::IsWindowEnabled(button)) {
      events_.Command(control.id);
    }
    // Returned for a hidden or disabled button too: the first default button decides, and no later
    // one is tried.
    return true;
  }
  // With no default button in the template, Return counts as OK.
  events_.Command(IDOK);
  return true;
}

void Win32DialogPeer::End(int result) {
  // The loop tests this flag only between messages, so the window stays open until the current
  // handler has returned. Ended before RunModal, the dialog is never shown.
  ended_ = true;
  result_ = result;
  // Wakes the modal loop, which may be waiting for a message.
  if (running_) ::PostMessageW(window_, WM_NULL, 0, 0);
}

const ControlTemplate* Win32DialogPeer::TemplateOf(int id) const {
  for (const ControlTemplate& control : dialog_.controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

HWND Win32DialogPeer::Control(int id) const {
  // Every setter and getter goes through this check, so an unknown id, or a label without an id of
  // its own, is ignored by them.
  if (window_ == nullptr || id == kStaticId || TemplateOf(id) == nullptr) return nullptr;
  return ::GetDlgItem(window_, id);
}

void Win32DialogPeer::SetWindowTextOf(int id, HWND control, const std::wstring& text) {
  // A control can report the change while it is being made. A counter, unlike a flag, stays raised
  // when such writes nest.
  ++setting_;
  ::SetWindowTextW(control, text.c_str());
  --setting_;
  const ControlTemplate* control_template = TemplateOf(id);
  if (control_template && (control_template->kind == ControlKind::kEdit ||
                           control_template->kind == ControlKind::kComboBox)) {
    // Text from the program becomes the accepted text without a check, so CheckTyped may go back
    // to it.
    accepted_[id] = text;
  }
}

void Win32DialogPeer::SetText(int id, std::string_view text) {
  HWND control = Control(id);
  if (control == nullptr) return;
  SetWindowTextOf(id, control, WindowTextOf(text));
  ++revisions_[id];
  // The template exists, as Control would have returned null without it. The selection is cleared,
  // leaving the caret at the start of the field.
  if (TemplateOf(id)->kind == ControlKind::kComboBox) {
    ::SendMessageW(control, CB_SETEDITSEL, 0, MAKELPARAM(0, 0));
  }
}

void Win32DialogPeer::AppendText(int id, std::string_view text) {
  HWND control = Control(id);
  if (control == nullptr) return;
  // Controls other than edits cannot insert at the end, so their whole text is read, extended and
  // set again.
  if (TemplateOf(id)->kind != ControlKind::kEdit) {
    SetText(id, Text(id) + std::string(text));
    return;
  }
  const std::wstring more = WindowTextOf(text);
  // An empty selection at the end turns the replacement into an insertion, without rewriting the
  // text already there. FALSE in that message keeps it out of the undo buffer.
  const auto end = static_cast<WPARAM>(::GetWindowTextLengthW(control));
  ++setting_;
  ::SendMessageW(control, EM_SETSEL, end, static_cast<LPARAM>(end));
  ::SendMessageW(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(more.c_str()));
  --setting_;
  // Kept in step by hand, since the change notification is ignored while setting_ is raised.
  // Otherwise a refused character would also take away the appended text.
  accepted_[id] += more;
  ++revisions_[id];
}

std::string Win32DialogPeer::Text(int id) const {
  HWND control = Control(id);
  return control ? Utf8OfWindowText(TextOf(control)) : std::string();
}

unsigned Win32DialogPeer::TextRevision(int id) const {
  const auto found = revisions_.find(id);
  // A field that never changed has no entry and counts as 0. Callers can compare two readings to
  // see whether the text changed in between.
  return found == revisions_.end() ? 0 : found->second;
}

void Win32DialogPeer::FocusFirstTabStop() {
  for (const ControlTemplate& control : dialog_.controls) {
    HWND handle = Control(control.id);
    if (!handle || !Has(control.style, Style::kTabStop) || !::IsWindowVisible(handle) ||
        !::IsWindowEnabled(handle)) {
      continue;
    }
    focus_ = handle;
    // WM_NEXTDLGCTL, unlike a bare SetFocus, lets the dialog manager move the default button's
    // mark as well.
    if (running_) ::SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(handle), TRUE);
    return;
  }
}

void Win32DialogPeer::CheckMenuItem(int id, bool checked) {
  if (menu_) {
    ::CheckMenuItem(menu_, static_cast<UINT>(id),
                    MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
  }
}

void Win32DialogPeer::AppendSystemMenu(int id, std::string_view text) {
  // FALSE gives this window's own copy of the menu, so changes do not touch other windows.
  HMENU menu = window_ ? ::GetSystemMenu(window_, FALSE) : nullptr;
  if (menu == nullptr) return;
  // Done once, before the first item is added; a second pass would delete the program's own items.
  if (!system_menu_trimmed_) {
    system_menu_trimmed_ = true;
    // Only the system's own commands stay: a host may add items that a window does not have.
    for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i) {
      const UINT item = ::GetMenuItemID(menu, i);
      // Id 0 is a separator and -1 an item that opens a submenu. Counting down keeps the positions
      // still to be visited unchanged when an item is deleted.
      const bool known = item == 0 || item == static_cast<UINT>(-1) || item == SC_RESTORE ||
                         item == SC_MOVE || item == SC_SIZE || item == SC_MINIMIZE ||
                         item == SC_MAXIMIZE || item == SC_CLOSE;
      if (!known) ::DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
    }
    // No separator twice in a row, none at the start or the end.
    for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i) {
      const bool separator = ::GetMenuItemID(menu, i) == 0;
      // The end of the menu counts as a separator. From Move, separator, separator, Close,
      // separator the last one goes first, then the first of the pair, which leaves Move,
      // separator, Close.
      const bool next_separator =
          i + 1 >= ::GetMenuItemCount(menu) || ::GetMenuItemID(menu, i + 1) == 0;
      if (separator && (i == 0 || next_separator))
        ::DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
    }
  }
  // An empty text adds a separator, and the id is not used.
  if (text.empty()) {
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  } else {
    // The id has to be below 0xF000, or Handle will not take it for an item of the program's own.
    const std::wstring wide = WindowTextOf(text);
    ::AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(id), wide.c_str());
  }
}

void Win32DialogPeer::DefaultSysCommand(int id) {
  // Closing goes through the shell's own request, so the events object hears it as a cancel
  // command or an interrupt.
  if ((id & 0xFFF0) == kScClose) {
    RequestClose();
    return;
  }
  if (id < 0xF000) return;  // an item of the program's own that nothing handled
  // The low bits are put back if this is the command last received: 0xF010 goes out again as
  // 0xF012, and the window follows the mouse. Any other id is sent as it is. The call goes
  // straight to the default procedure, so it does not come back through Handle.
  const WPARAM command =
      (last_sys_command_ & 0xFFF0) == static_cast<WPARAM>(id) ? last_sys_command_ : id;
  ::DefWindowProcW(window_, WM_SYSCOMMAND, command, last_sys_point_);
}

void Win32DialogPeer::SetIcon(const IconResource& icon) {
  if (window_ == nullptr) return;
  const IconImage* big = ImageOf(icon, 32);
  const IconImage* small = ImageOf(icon, 16);
  HICON new_big = big ? IconOf(*big) : nullptr;
  HICON new_small = small ? IconOf(*small) : nullptr;
  ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(new_big));
  ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(new_small));
  for (HICON old : {big_icon_, small_icon_}) {
    if (old) ::DestroyIcon(old);
  }
  big_icon_ = new_big;
  small_icon_ = new_small;
}

void Win32DialogPeer::BlockInput(bool blocked) {
  blocked_ = blocked;
  if (!blocked) ShowBusy({});
  // The cursor changes now, not at the next move of the mouse.
  POINT at{};
  ::GetCursorPos(&at);
  if (::WindowFromPoint(at) && IsOwnWindow(::WindowFromPoint(at))) {
    ::SetCursor(::LoadCursorW(nullptr, blocked ? IDC_WAIT : IDC_ARROW));
  }
}

void Win32DialogPeer::ShowBusy(std::string_view text) {
  if (window_ == nullptr) return;
  if (text.empty()) {
    ::ShowWindow(busy_, SW_HIDE);
    ::ShowWindow(stop_, SW_HIDE);
    return;
  }
  const std::wstring busy = WindowTextOf(text);
  const std::wstring stop = TextOf(stop_);
  HDC dc = ::GetDC(window_);
  auto* font = reinterpret_cast<HFONT>(::SendMessageW(window_, WM_GETFONT, 0, 0));
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE busy_size{}, stop_size{};
  ::GetTextExtentPoint32W(dc, busy.c_str(), static_cast<int>(busy.size()), &busy_size);
  ::GetTextExtentPoint32W(dc, stop.c_str(), static_cast<int>(stop.size()), &stop_size);
  ::SelectObject(dc, old);
  ::ReleaseDC(window_, dc);
  RECT client{};
  ::GetClientRect(window_, &client);
  const int height = std::max(busy_size.cy, stop_size.cy) + 8;
  const int stop_width = stop_size.cx + 16;
  const int busy_width = busy_size.cx + 12;
  const int bottom = client.bottom - 4;
  const int stop_x = client.right - 4 - stop_width;
  ::SetWindowTextW(busy_, busy.c_str());
  ::SetWindowPos(stop_, HWND_TOP, stop_x, bottom - height, stop_width, height, SWP_SHOWWINDOW);
  ::SetWindowPos(busy_, HWND_TOP, stop_x - 2 - busy_width, bottom - height, busy_width, height,
                 SWP_SHOWWINDOW);
  ::InvalidateRect(busy_, nullptr, TRUE);
}

void Win32DialogPeer::InsertColumn(int id, int column, std::string_view heading, int width) {
  HWND list = Control(id);
  if (list == nullptr) return;
  // Not const, because the structure wants a writable pointer. The message is sent, not posted, so
  // the buffer lives until the list has read it.
  std::wstring text = WindowTextOf(heading);
  LVCOLUMNW entry{};
  entry.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  entry.fmt = LVCFMT_LEFT;
  entry.cx = width;
  entry.pszText = text.data();
  entry.iSubItem = column;
  ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&entry));
}

int Win32DialogPeer::InsertItem(int id, int row, std::string_view text) {
  HWND list = Control(id);
  if (list == nullptr) return -1;
  std::wstring wide = WindowTextOf(text);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = wide.data();
  // The returned index is the one to use afterwards: a row beyond the end is inserted as the last,
  // and -1 means failure.
  return static_cast<int>(
      ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

void Win32DialogPeer::SetItemText(int id, int row, int column, std::string_view text) {
  HWND list = Control(id);
  if (list == nullptr) return;
  std::wstring wide = WindowTextOf(text);
  LVITEMW item{};
  // Column 0 is the item's own label, the text InsertItem has set. The row must exist already.
  item.iSubItem = column;
  item.pszText = wide.data();
  ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The common way out for the close button, Escape in a multi-line field and DefaultSysCommand. It
// does not end the dialog itself: the events object decides what a cancel does.
void Win32DialogPeer::RequestClose() {
  if (blocked_) {
    events_.Interrupt();
    return;
  }
  events_.Command(IDCANCEL);
}

}  // namespace zandrel::shell::win32
