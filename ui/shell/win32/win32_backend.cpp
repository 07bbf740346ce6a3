/*
 * Runs the shell on the Windows API: it creates dialogs, shows message boxes and help, and carries
 * work between threads. A hidden window owned by the user-interface thread receives posted
 * functions, blocking calls, finished background work and close requests, and CallWindowProc runs
 * them there. Message boxes are tracked in the stack boxes_, which lets the hooks centre them,
 * relabel their buttons and answer them from outside. Once termination is requested, ending_ sends
 * further messages to stderr instead of opening a box.
 */
#include "ui/shell/win32/win32_backend.h"

#include <optional>

#include "platform/win32/module_path.h"
#include "platform/win32/wide_text.h"
#include "ui/shell/html_text.h"
#include "ui/shell/notice_on_stderr.h"
#include "ui/shell/win32/centre_window.h"
#include "ui/shell/win32/win32_dialog.h"
#include "ui/shell/win32/windows_api.h"

namespace zandrel::shell::win32 {
namespace {

constexpr wchar_t kCallClass[] = L"ZandrelCalls";
// The most of the help page read to be shown as text.
constexpr std::size_t kMaxHelpPage = 1 << 20;

Win32Backend* g_backend = nullptr;  // the hooks' backend: one runs on the user-interface thread

// A registered message has a number that is unique in the session, so it cannot collide with
// another message sent to the window; the static registers it once.
UINT CallMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"ZandrelCall");
  return message;
}

// Lives on the stack of the thread in Win32Backend::Call, which waits on `done` before leaving.
struct BlockingCall {
  std::function<void()> call;
  HANDLE done;
};
UINT BlockingCallMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"ZandrelBlockingCall");
  return message;
}

// One background job. RunInBackground allocates it, the worker thread hands it back by message,
// and CallWindowProc frees it.
struct Background {
  std::function<void()> work;
  std::function<void()> done;
  HWND call_window;
  HANDLE thread = nullptr;
};

DWORD WINAPI RunBackground(void* parameter) {
  auto* background = static_cast<Background*>(parameter);
  // Runs on the worker thread. Posting the job back is its last use there, since the
  // user-interface thread may free it afterwards.
  background->work();
  ::PostMessageW(background->call_window, CallMessage(), 1, reinterpret_cast<LPARAM>(background));
  return 0;
}

// Null for no peer as well as for a peer of another kind, so callers can pass an owner unchecked.
HWND WindowOf(DialogPeer* peer) {
  auto* win32 = dynamic_cast<Win32DialogPeer*>(peer);
  return win32 ? win32->window() : nullptr;
}

// Called once per matching font; returning 0 ends the enumeration at the first, which is answer
// enough.
int CALLBACK AnyFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

}  // namespace

// Must run on the user-interface thread: its id is recorded here, and the hidden window's messages
// go to the thread that created it.
Win32Backend::Win32Backend() : converter_(SystemCodePage()), ui_thread_(::GetCurrentThreadId()) {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = &Win32Backend::CallWindowProc;
  type.hInstance = ::GetModuleHandleW(nullptr);
  type.lpszClassName = kCallClass;
  ::RegisterClassExW(&type);
  call_window_ = ::CreateWindowExW(0, kCallClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   type.hInstance, nullptr);
  ::SetWindowLongPtrW(call_window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  g_backend = this;
  // Needs no module handle because the hook covers just this thread. It sees the messages of
  // dialogs and message boxes in their modal loops.
  box_filter_ = ::SetWindowsHookExW(WH_MSGFILTER, &Win32Backend::BoxFilter, nullptr, ui_thread_);
}

Win32Backend::~Win32Backend() {
  // The hook goes first, so that BoxFilter cannot run for a backend being taken down.
  if (box_filter_) ::UnhookWindowsHookEx(box_filter_);
  if (g_backend == this) g_backend = nullptr;
  // Calls still waiting are dropped: the windows they were for are gone.
  MSG message;
  while (::PeekMessageW(&message, call_window_, CallMessage(), CallMessage(), PM_REMOVE)) {
    // The queue held the sole pointer to a function from Post, so one that will not run is deleted
    // here.
    if (message.wParam == 0) delete reinterpret_cast<std::function<void()>*>(message.lParam);
  }
  ::DestroyWindow(call_window_);
}

LRESULT CALLBACK Win32Backend::CallWindowProc(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  if (message == CallMessage()) {
    // wparam tells the two senders apart: 0 is a function from Post, 1 a finished job from
    // RunBackground.
    if (wparam == 0) {
      std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lparam));
      (*call)();
    } else {
      // The worker posted this just before returning, so the wait is short. `done` then runs on
      // the user-interface thread, with the worker gone.
      std::unique_ptr<Background> background(reinterpret_cast<Background*>(lparam));
      ::WaitForSingleObject(background->thread, INFINITE);
      ::CloseHandle(background->thread);
      if (background->done) background->done();
    }
    return 0;
  }
  if (message == BlockingCallMessage()) {
    auto* call = reinterpret_cast<BlockingCall*>(lparam);
    // The event is set after the call has returned. From then on the waiting thread may leave
    // Call, and `call` must not be touched.
    call->call();
    ::SetEvent(call->done);
    return 0;
  }
  if (message == WM_CLOSE) {
    // A request to end the program reaches its hidden window too.
    auto* backend = reinterpret_cast<Win32Backend*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // The pointer is null for messages that arrive before the constructor has stored it.
    if (backend) backend->RequestTermination();
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

void Win32Backend::UseResources(const Resources& resources) { texts_ = resources.texts; }

std::unique_ptr<DialogPeer> Win32Backend::CreateDialog(const DialogTemplate& dialog,
                                                       const Resources& resources,
                                                       DialogEvents& events, DialogPeer* owner) {
  auto peer = std::make_unique<Win32DialogPeer>(*this, dialog, resources, events, WindowOf(owner));
  // A peer whose window could not be created is destroyed, and the caller sees just nullptr.
  if (peer->window() == nullptr) return nullptr;
  return peer;
}

// Watches the messages of an open box. The first one reveals the box's window, which MessageBoxW
// itself does not give out before it returns.
LRESULT CALLBACK Win32Backend::BoxFilter(int code, WPARAM wparam, LPARAM lparam) {
  auto* message = reinterpret_cast<MSG*>(lparam);
  if (code == MSGF_DIALOGBOX && g_backend != nullptr && !g_backend->boxes_.empty() &&
      message != nullptr) {
    // The last entry is the innermost box, the one now running its loop.
    OpenBox& box = g_backend->boxes_.back();
    HWND root = ::GetAncestor(message->hwnd, GA_ROOT);
    if (box.window == nullptr && root != nullptr) {
      box.window = root;
      // A question's buttons say the program's own yes and no.
      if (box.question) {
        ::SetDlgItemTextW(root, IDYES, WindowTextOf(g_backend->texts_.yes).c_str());
        ::SetDlgItemTextW(root, IDNO, WindowTextOf(g_backend->texts_.no).c_str());
      }
    }
    // A box with just Yes and No ignores Escape, so the key is turned into a press of No.
    // Returning 1 keeps the key from being handled further.
    if (box.question && root == box.window && message->message == WM_KEYDOWN &&
        message->wParam == VK_ESCAPE) {
      ::PostMessageW(box.window, WM_COMMAND, IDNO, 0);
      return 1;
    }
  }
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK Win32Backend::BoxOpening(int code, WPARAM wparam, LPARAM lparam) {
  // wparam is the window about to be activated, here the new message box.
  if (code == HCBT_ACTIVATE && g_backend != nullptr && !g_backend->boxes_.empty()) {
    OpenBox& box = g_backend->boxes_.back();
    // Activation comes again when the user switches back to the box; the flag leaves it where the
    // user has moved it by then.
    if (!box.centred) {
      // The system puts a message box at the screen's centre: it goes over its owner.
      box.centred = true;
      CentreOverOwner(reinterpret_cast<HWND>(wparam), box.owner);
    }
  }
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

// The caller must have pushed the box's entry onto boxes_ first, as both hooks look there. The
// opening hook lasts as long as the box; without it the box still works, at the system's place.
int Win32Backend::RunBox(HWND owner, const std::wstring& text, const std::wstring& caption,
                         UINT style) {
  HHOOK opening =
      ::SetWindowsHookExW(WH_CBT, &Win32Backend::BoxOpening, nullptr, ::GetCurrentThreadId());
  const int answer = ::MessageBoxW(owner, text.c_str(), caption.c_str(), style);
  if (opening != nullptr) ::UnhookWindowsHookEx(opening);
  return answer;
}

int Win32Backend::MessageBox(DialogPeer* owner, std::string_view caption, std::string_view text,
                             MessageBoxButtons buttons) {
  if (ending_) {  // no one is left to answer: the Escape answer, the text on stderr
    WriteNoticeToStderr(caption, text);
    return buttons == MessageBoxButtons::kOk ? 1 : kIdNo;
  }
  const std::wstring wide_caption = WindowTextOf(caption);
  const std::wstring wide_text = WindowTextOf(text);
  const bool question = buttons == MessageBoxButtons::kYesNo;
  // A box can open while another is up, so entries are pushed and popped in pairs, innermost last.
  boxes_.push_back({nullptr, question, WindowOf(owner)});
  const UINT style = (question ? MB_YESNO | MB_DEFBUTTON1 : MB_OK) | MB_SETFOREGROUND;
  const int answer = RunBox(WindowOf(owner), wide_text, wide_caption, style);
  boxes_.pop_back();
  if (!question) return 1;
  // Any result but IDYES counts as no, including the 0 that MessageBoxW returns when it fails.
  return answer == IDYES ? kIdYes : kIdNo;
}

// Answers the boxes from the innermost outwards, No for a question and OK otherwise. The answers
// are posted, so the boxes close when their loops next run, not before this returns.
void Win32Backend::EndMessageBoxes() {
  for (auto it = boxes_.rbegin(); it != boxes_.rend(); ++it) {
    if (it->window) ::PostMessageW(it->window, WM_COMMAND, it->question ? IDNO : IDOK, 0);
  }
}

void Win32Backend::Notice(HWND owner, std::string_view text) {
  std::wstring caption = ModulePath();
  // "C:\bin\editor.exe" becomes "editor.exe". Without a separator npos + 1 is 0, which keeps the
  // whole text.
  caption = caption.substr(caption.find_last_of(L"\\/") + 1);
  // Drops the extension, giving "editor"; a name that starts with its sole dot stays as it is.
  if (const std::size_t dot = caption.rfind(L'.'); dot != std::wstring::npos && dot > 0) {
    caption.resize(dot);
  }
  if (ending_) {
    WriteNoticeToStderr(Utf8OfWindowText(caption), text);
    return;
  }
  const std::wstring wide = WindowTextOf(text);
  // Not a question, so EndMessageBoxes closes it with OK.
  boxes_.push_back({nullptr, false, owner});
  RunBox(owner, wide, caption, MB_OK | MB_SETFOREGROUND);
  boxes_.pop_back();
}

bool Win32Backend::ShowHelp(DialogPeer* owner, const std::string& path) {
  std::optional<std::wstring> wide = WideOf(path, code_page());
  if (!wide || wide->empty()) return false;
  for (wchar_t& c : *wide) {
    if (c == L'/') c = L'\\';
  }
  HANDLE file = ::CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // False means the file could not be opened; a page that opens gives true below, whichever way it
  // is shown.
  if (file == INVALID_HANDLE_VALUE) return false;
  // Read whole now: shown as text when no program opens the page.
  std::string page;
  char buffer[16384];
  DWORD got = 0;
  // The limit is tested before a read, so the page may pass it by less than one buffer. Full reads
  // reach 1 << 20 bytes after 64 rounds.
  while (page.size() < kMaxHelpPage && ::ReadFile(file, buffer, sizeof buffer, &got, nullptr) &&
         got > 0) {
    page.append(buffer, got);
  }
  ::CloseHandle(file);
  const auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(WindowOf(owner), L"open", wide->c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success with a value above 32; lower ones are error codes.
  if (result > 32) return true;
  ShowHelpText(WindowOf(owner), page);
  return true;
}

void Win32Backend::ShowHelpText(HWND owner, std::string_view page) {
  const std::wstring text = WindowTextOf(PlainTextOfHtml(page));
  // The window is reused for later pages, but the user may have closed it or its owner may have
  // taken it down, which leaves a stale handle for IsWindow to find.
  if (help_ == nullptr || !::IsWindow(help_)) {
    // A top-level edit box: read only, scrolled, closed by its close box.
    help_ = ::CreateWindowExW(
        0, L"EDIT", WindowTextOf(texts_.help_caption).c_str(),
        WS_OVERLAPPEDWINDOW | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
        CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, owner, nullptr, ::GetModuleHandleW(nullptr),
        nullptr);
    if (help_ == nullptr) return;
    if (owner != nullptr)
      ::SendMessageW(help_, WM_SETFONT, ::SendMessageW(owner, WM_GETFONT, 0, 0), TRUE);
    CentreOverOwner(help_, owner);
  }
  ::SetWindowTextW(help_, text.c_str());
  ::ShowWindow(help_, SW_SHOWNORMAL);
  ::SetForegroundWindow(help_);
}

std::string Win32Backend::ExecutablePath() const {
  std::wstring path = ModulePath();
  // Separators are replaced while the text is still UTF-16: in code pages such as Shift-JIS the
  // byte of a backslash can also be the second half of a character.
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
  }
  std::optional<std::string> bytes = BytesOf(path, code_page());
  // Empty when the path has no spelling in the system code page.
  return bytes ? *std::move(bytes) : std::string();
}

bool Win32Backend::HasJapaneseFont() const {
  LOGFONTW wanted{};
  // With no face name given, the character set alone selects, so fonts of any name count.
  wanted.lfCharSet = SHIFTJIS_CHARSET;
  bool found = false;
  HDC screen = ::GetDC(nullptr);
  ::EnumFontFamiliesExW(screen, &wanted, &AnyFont, reinterpret_cast<LPARAM>(&found), 0);
  ::ReleaseDC(nullptr, screen);
  return found;
}

bool Win32Backend::OnUiThread() const { return ::GetCurrentThreadId() == ui_thread_; }

void Win32Backend::Post(std::function<void()> call) {
  // The function moves to the heap because it outlives this call. CallWindowProc deletes it after
  // running it; if posting fails, it is deleted here and does not run.
  auto* held = new std::function<void()>(std::move(call));
  if (!::PostMessageW(call_window_, CallMessage(), 0, reinterpret_cast<LPARAM>(held))) delete held;
}

void Win32Backend::Call(std::function<void()> call) {
  // On the user-interface thread the call runs directly: waiting there for a message that same
  // thread must handle would never end.
  if (OnUiThread()) {
    call();
    return;
  }
  BlockingCall blocking{std::move(call), ::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  // Waits only if the message was posted, since otherwise nothing would set the event.
  if (::PostMessageW(call_window_, BlockingCallMessage(), 0, reinterpret_cast<LPARAM>(&blocking))) {
    ::WaitForSingleObject(blocking.done, INFINITE);
  }
  ::CloseHandle(blocking.done);
}

void Win32Backend::RunInBackground(std::function<void()> work, std::function<void()> done) {
  auto* background = new Background{std::move(work), std::move(done), call_window_};
  // The thread is told to start only once its handle is kept, which its end is waited on with.
  background->thread =
      ::CreateThread(nullptr, 0, &RunBackground, background, CREATE_SUSPENDED, nullptr);
  // Without a thread the work runs here and blocks the caller, and `done` follows at once, so both
  // still happen in order.
  if (background->thread == nullptr) {
    background->work();
    // `done` is moved out so that the job can be freed before it runs.
    std::function<void()> finish = std::move(background->done);
    delete background;
    if (finish) finish();
    return;
  }
  ::ResumeThread(background->thread);
}

void Win32Backend::WatchTermination(std::function<void()> request) {
  termination_request_ = std::move(request);
  // A new watcher starts a fresh run, in which message boxes open again.
  ending_ = false;
}

void Win32Backend::RequestTermination() {
  if (!termination_request_) return;
  // Set before the boxes are answered, so that code resuming from one of them and asking again
  // gets an immediate answer and no new box.
  ending_ = true;
  EndMessageBoxes();
  termination_request_();
}

}  // namespace zandrel::shell::win32

namespace zandrel::shell {

// The command line is left unread.
std::unique_ptr<Backend> CreateDefaultBackend(int&, char**) {
  return std::make_unique<win32::Win32Backend>();
}

}  // namespace zandrel::shell
