// zandrel-cli.exe and zandrel.exe of this build started as a user starts them, each given a small
// folder on its command line: both mirror it into the same tree, byte for byte.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "ui/resources.h"
#include "ui/tests/win32/win32_ui_support.h"

namespace zandrel::ui::wintest {
namespace {

using zandrel::testing::GetFile;
using zandrel::testing::MakeFolder;
using zandrel::testing::Names;
using zandrel::testing::PutFile;
using zandrel::testing::RunWinProgram;
using zandrel::testing::Sys;
using zandrel::testing::WinTempDir;

// A file of a tree: its path below the tree's root (UTF-8, '\' between names) and its bytes.
using Tree = std::map<std::string, std::string>;

// Shift-JIS names whose trail bytes are '\' (表, ソ) or a letter (ア); a Shift-JIS text whose lead
// bytes take the 'M' of a "MyApp" and the '\' before another; a UTF-16LE resource script.
Tree SourceTree() {
  return {
      {"MyApp.h", "// MYAPP\r\n#define MYAPP_VERSION 1\r\nclass MyApp {};\r\n"},
      {"表MyApp.cpp", Sys("// 表示 myapp\r\n#include \"MyApp.h\"\r\n")},
      {"ソMyApp\\アMyApp.txt", "\x83MyApp \x83\\MyApp\r\n"},
      {"res\\MyApp.rc", std::string("\xFF\xFEM\0y\0A\0p\0p\0 \0I\0C\0O\0N\0\r\0\n\0", 26)},
  };
}

Tree ExpectedTree() {
  return {
      {"NewTool.h", "// NEWTOOL\r\n#define NEWTOOL_VERSION 1\r\nclass NewTool {};\r\n"},
      {"表NewTool.cpp", Sys("// 表示 newtool\r\n#include \"NewTool.h\"\r\n")},
      {"ソNewTool\\アNewTool.txt", "\x83MyApp \x83\\NewTool\r\n"},
      {"res\\NewTool.rc", std::string("\xFF\xFEN\0e\0w\0T\0o\0o\0l\0 \0I\0C\0O\0N\0\r\0\n\0", 30)},
  };
}

// Writes `tree` below the folder `root`, made with the folders between.
void PutTree(const std::wstring& root, const Tree& tree) {
  ASSERT_TRUE(MakeFolder(root));
  for (const auto& [path, bytes] : tree) {
    const std::wstring wide = W(path);
    for (std::size_t at = wide.find(L'\\'); at != std::wstring::npos;
         at = wide.find(L'\\', at + 1)) {
      MakeFolder(root + L"\\" + wide.substr(0, at));
    }
    ASSERT_TRUE(PutFile(root + L"\\" + wide, bytes)) << path;
  }
}

// Every file below the folder `root` with its bytes; a folder without files appears as "name\".
Tree TreeAt(const std::wstring& root, const std::string& below = {}) {
  Tree tree;
  const std::wstring folder = below.empty() ? root : root + L"\\" + W(below);
  const std::vector<std::wstring> names = Names(folder);
  if (names.empty() && !below.empty()) tree[below + "\\"] = "";
  for (const std::wstring& name : names) {
    const std::string path =
        (below.empty() ? "" : below + "\\") + BytesOf(name, CP_UTF8).value_or("?");
    const DWORD attributes = ::GetFileAttributesW((folder + L"\\" + name).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      tree.merge(TreeAt(root, path));
    } else {
      tree[path] = GetFile(folder + L"\\" + name).value_or("<unreadable>");
    }
  }
  return tree;
}

// The text of a window of another process, asked of the window itself.
std::wstring TextOfOther(HWND window) {
  wchar_t text[65536] = L"";
  DWORD_PTR copied = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, 65536, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        5000, &copied);
  return std::wstring(text, copied);
}

// The visible top-level windows of the process `id`.
struct WindowSearch {
  DWORD id;
  std::vector<HWND> found;
};

// Keeps `window` when it belongs to the process of the WindowSearch at `param`.
BOOL CALLBACK KeepWindowOf(HWND window, LPARAM param) {
  auto& search = *reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == search.id && ::IsWindowVisible(window)) search.found.push_back(window);
  return TRUE;
}

std::vector<HWND> WindowsOf(DWORD id) {
  WindowSearch search{id, {}};
  ::EnumWindows(KeepWindowOf, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The settings file of a user whose %APPDATA% is `app_data`: it renames MyApp to NewTool.
void PutSettings(const std::wstring& app_data) {
  ASSERT_TRUE(MakeFolder(app_data));
  ASSERT_TRUE(MakeFolder(app_data + L"\\Zandrel"));
  ASSERT_TRUE(
      PutFile(app_data + L"\\Zandrel\\Zandrel.ini", "[Rename]\r\nfrom=MyApp\r\nto=NewTool\r\n"));
}

// Sets the environment variable `name` for this process and the programs it starts, and gives
// back its value at the end.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    wchar_t old[32768];
    const DWORD n = ::GetEnvironmentVariableW(name, old, 32768);
    if (n > 0 && n < 32768) old_ = std::wstring(old, n);
    ::SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedVariable() { ::SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const wchar_t* name_;
  std::optional<std::wstring> old_;
};

// What a run of zandrel.exe showed: the main window's log and the message boxes' texts.
struct WindowRun {
  int status = -1;
  std::wstring log;
  std::vector<std::wstring> boxes;
};

// Starts zandrel.exe with `arguments`, answers each message box with its default button, and
// closes the main window once its log says the drop ended; gives up after two minutes.
WindowRun RunWindowProgram(const std::wstring& arguments) {
  WindowRun run;
  const std::wstring program = ProgramBeside(L"zandrel.exe");
  std::wstring command = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
    ADD_FAILURE() << "cannot start zandrel.exe: error " << ::GetLastError();
    return run;
  }
  const std::wstring ended = W("変換終了しました");
  std::set<HWND> answered;
  bool closed = false;
  for (int round = 0; round < 2400; ++round) {
    if (::WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
    for (HWND window : WindowsOf(process.dwProcessId)) {
      if (HWND log = ::GetDlgItem(window, IDC_RESULT_LOG)) {
        run.log = TextOfOther(log);
        if (!closed && run.log.find(ended) != std::wstring::npos) {
          ::PostMessageW(window, WM_CLOSE, 0, 0);
          closed = true;
        }
      } else if (HWND text = ::GetDlgItem(window, 0xFFFF); text && !answered.count(window)) {
        answered.insert(window);
        run.boxes.push_back(TextOfOther(text));
        const LRESULT default_id = ::SendMessageW(window, DM_GETDEFID, 0, 0);
        const int id = HIWORD(default_id) == DC_HASDEFID ? LOWORD(default_id) : IDOK;
        ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
      }
    }
  }
  if (::WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "zandrel.exe did not end; its log: "
                  << BytesOf(run.log, CP_UTF8).value_or("?");
    ::TerminateProcess(process.hProcess, 99);
    ::WaitForSingleObject(process.hProcess, INFINITE);
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  run.status = static_cast<int>(code);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return run;
}

TEST(ProgramDrop, TheCommandLineProgramMirrorsTheFolder) {
  if (SystemCodePage() != 932) GTEST_SKIP() << "the tree's names are Shift-JIS";
  WinTempDir dir;
  PutSettings(dir / L"AppData");
  ScopedVariable app_data(L"APPDATA", dir / L"AppData");
  PutTree(dir / L"MyApp", SourceTree());
  const auto r = RunWinProgram(ProgramBeside(L"zandrel-cli.exe"),
                               {L"--from", L"MyApp", L"--to", L"NewTool", dir / L"MyApp"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(TreeAt(dir / L"NewTool"), ExpectedTree());
  EXPECT_EQ(TreeAt(dir / L"MyApp"), SourceTree());
}

// The window takes FROM and TO from the settings file, drops the path of its command line once
// it shows, and asks before it mirrors the first folder.
TEST(ProgramDrop, TheWindowMirrorsTheFolderOfItsCommandLine) {
  if (SystemCodePage() != 932) GTEST_SKIP() << "the tree's names are Shift-JIS";
  WinTempDir dir;
  PutSettings(dir / L"AppData");
  ScopedVariable app_data(L"APPDATA", dir / L"AppData");
  PutTree(dir / L"MyApp", SourceTree());
  const WindowRun run = RunWindowProgram(L"\"" + (dir / L"MyApp") + L"\"");
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_NE(run.boxes[0].find(W("先頭フォルダ[だけ]を一括変換します")), std::wstring::npos)
      << BytesOf(run.boxes[0], CP_UTF8).value_or("?");
  EXPECT_NE(run.log.find(W("7個のファイル(フォルダ)を作成しました")), std::wstring::npos)
      << BytesOf(run.log, CP_UTF8).value_or("?");
  EXPECT_EQ(TreeAt(dir / L"NewTool"), ExpectedTree());
  EXPECT_EQ(TreeAt(dir / L"MyApp"), SourceTree());
}

}  // namespace
}  // namespace zandrel::ui::wintest
