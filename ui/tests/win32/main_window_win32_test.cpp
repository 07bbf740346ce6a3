// The main window on the Windows backend: how it closes and what each way saves, the prompt's
// answers, the about box, the window menu, the options menu, help, and characters the code page
// cannot spell.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32/wide_text.h"
#include "tests/win32/support/win_files.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/tests/win32/win32_ui_support.h"

namespace zandrel::ui::wintest {
namespace {

using zandrel::testing::Exists;
using zandrel::testing::GetFile;
using zandrel::testing::PutFile;
using zandrel::testing::WinTempDir;

using MainWin32 = WindowTest;

// The edit field of a combo box.
HWND FieldOf(HWND window, int id) {
  // `id` must be a combo box of `window`: were GetDlgItem to give null, the search would run over
  // the top-level windows instead.
  return ::FindWindowExW(::GetDlgItem(window, id), nullptr, L"Edit", nullptr);
}

// Types `text` over the whole text of field `id`, as the user does.
void TypeOver(HWND window, int id, std::wstring_view text) {
  HWND field = FieldOf(window, id);
  ::SendMessageW(field, EM_SETSEL, 0, -1);
  // The selection made above covers the whole text, so the first character replaces it and the
  // others follow.
  PostChars(field, text);
}

TEST_F(MainWin32, EachWayOfClosingSavesWhatItShould) {
  struct Case {
    const char* how;
    std::function<void(HWND)> close;
    // Whether the names typed reach the file; when false, it must still hold the names it had
    // before.
    bool saves_typed;
  } cases[] = {
      {"the exit button", [](HWND w) { Click(w, 1); }, true},
      {"Return in the to box", [](HWND w) { PostKey(VK_RETURN, FieldOf(w, IDC_TO)); }, true},
      {"Return on the exit button", [](HWND w) { PostKey(VK_RETURN, ::GetDlgItem(w, 1)); }, true},
      {"Escape", [](HWND w) { PostKey(VK_ESCAPE, FieldOf(w, IDC_TO)); }, false},
      {"the close box", [](HWND w) { ::PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); }, false},
      {"a request to close", [](HWND w) { ::PostMessageW(w, WM_CLOSE, 0, 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Written afresh for each case, since the case before has saved its own names there.
    ASSERT_TRUE(PutFile(dir_ / L"Zandrel.ini", kSettings));
    int result = 0;
    {
      // The inner scope destroys the app before the file is read back.
      CZandrelApp app(Settings());
      Run(app, [&](MainWindow& main) {
        TypeOver(main.window(), IDC_TO, L"Typed");
        TypeOver(main.window(), IDC_FROM, L"Source");
        // Comes after the typing, so that a way of closing that saves finds both fields changed.
        c.close(main.window());
      });
      // `saved` is an optional: holding a value shows that a save was tried, whatever came of it.
      // The contents are checked below.
      result = app.saved ? 1 : 0;
    }
    EXPECT_EQ(result, 1) << "the settings were saved";
    const std::string saved = SavedSettings();
    if (c.saves_typed) {
      EXPECT_NE(saved.find("from=Source\r\n"), std::string::npos) << saved;
      EXPECT_NE(saved.find("to=Typed\r\n"), std::string::npos) << saved;
    } else {
      // Closing without accepting also writes the file, but with the names from before the typing.
      EXPECT_NE(saved.find("from=MyApp\r\n"), std::string::npos) << saved;
      EXPECT_NE(saved.find("to=NewTool\r\n"), std::string::npos) << saved;
    }
  }
  EXPECT_EQ(steps_.unexpected(), 0);
}

TEST_F(MainWin32, ARequestToEndWithSettingsThatCannotBeWrittenEndsWithTheReasonOnStderr) {
  // A plain file stands where the settings path needs a folder, so the write fails whatever the
  // user's rights are.
  ASSERT_TRUE(PutFile(dir_ / L"file", "not a folder"));
  const std::string unwritable = dir_.bytes() + "\\file\\Zandrel.ini";
  CZandrelApp app(unwritable);
  ::testing::internal::CaptureStderr();
  // The body never ends the dialog itself; Run returns only if the close request to the backend's
  // own window ends the program.
  Run(app, [&](MainWindow&) {
    // As the system asks a program to end: a close request to its windows.
    ::PostMessageW(backend_.call_window(), WM_CLOSE, 0, 0);
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  // An ASSERT, because the next line dereferences the optional.
  ASSERT_TRUE(app.saved.has_value());
  EXPECT_EQ(*app.saved, SaveResult::kFailed);
  EXPECT_EQ(steps_.unexpected(), 0) << "no notice waits for an answer while the program ends";
  EXPECT_NE(err.find(unwritable), std::string::npos) << err;
}

TEST_F(MainWin32, ThePromptIsAnsweredByEachButtonAndKey) {
  struct Case {
    const char* how;
    std::function<void(HWND)> answer;
    // The file holds "Myapp" twice. 変換 settles one occurrence, so it is asked 2 times; 全置換 and 無変換
    // settle both with 1 answer, and ｷｬﾝｾﾙ gives up at the first.
    int questions;
    const char* converted;  // nullptr: the file is abandoned
  } cases[] = {
      {"全置換", [](HWND p) { Click(p, 1); }, 1, "NewTool one, NewTool two\r\n"},
      {"変換", [](HWND p) { Click(p, IDC_CONVERT); }, 2, "NewTool one, NewTool two\r\n"},
      {"無変換", [](HWND p) { Click(p, IDC_NO_CONVERT); }, 1, "Myapp one, Myapp two\r\n"},
      {"ｷｬﾝｾﾙ", [](HWND p) { Click(p, 2); }, 1, nullptr},
      {"Return on 全置換", [](HWND) { PostKey(VK_RETURN); }, 1, "NewTool one, NewTool two\r\n"},
      {"Escape", [](HWND) { PostKey(VK_ESCAPE); }, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Source and output are both reset, so that a "$a.cpp" left by an earlier case cannot pass for
    // this one's.
    ASSERT_TRUE(PutFile(dir_ / L"a.cpp", "Myapp one, Myapp two\r\n"));
    ::DeleteFileW((dir_ / L"$a.cpp").c_str());
    int questions = 0;
    CZandrelApp app(Settings());
    Run(app, [&](MainWindow& main) {
      // One step serves every question of a case. It runs inside WaitForDrop below, while `main`
      // and the locals it refers to are still alive.
      const auto answer = [&](HWND prompt) {
        ++questions;
        EXPECT_EQ(TextOf(prompt), W("コロコロカエル メッセージ"));
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(prompt, 1)) << "each question starts on 全置換";
        EXPECT_NE(TextOf(::GetDlgItem(prompt, IDC_MESSAGE)).find(L"Myapp"), std::wstring::npos);
        EXPECT_FALSE(::IsWindowEnabled(main.window())) << "the prompt is modal";
        // It opens over the main window, centred on it.
        RECT over{}, own{};
        ::GetWindowRect(main.window(), &over);
        ::GetWindowRect(prompt, &own);
        // Left plus right is twice the centre, so a difference of 4 allows the centres to lie 2
        // pixels apart.
        EXPECT_LE(std::abs((over.left + over.right) - (own.left + own.right)), 4);
        EXPECT_LE(std::abs((over.top + over.bottom) - (own.top + own.bottom)), 4);
        c.answer(prompt);
      };
      for (int i = 0; i < c.questions; ++i) steps_.Then(answer);
      // Away from the screen's centre, where a window centred on the screen would be.
      ::SetWindowPos(main.window(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      PostDrop(main.window(), {4, 4}, {dir_ / L"a.cpp"});
      ASSERT_TRUE(WaitForDrop(main.dialog));
      main.dialog.EndDialog(2);
    });
    EXPECT_EQ(questions, c.questions);
    // One step was queued for each expected question: a step left over means too few questions,
    // and a question too many counts as unexpected.
    EXPECT_EQ(steps_.left(), 0u);
    // A step left by a failed case would otherwise answer the next case's prompt.
    steps_.Clear();
    if (c.converted) {
      EXPECT_EQ(GetFile(dir_ / L"$a.cpp").value_or("none"), c.converted);
    } else {
      EXPECT_FALSE(Exists(dir_ / L"$a.cpp"));
    }
  }
  EXPECT_EQ(steps_.unexpected(), 0);
}

TEST_F(MainWin32, ADropDuringADropIsRefusedAndInputIsBlocked) {
  ASSERT_TRUE(PutFile(dir_ / L"a.cpp", "Myapp\r\n"));
  // "MyApp" converts without a question, so if this drop were accepted it would leave a
  // "$other.cpp" for the check at the end to find.
  ASSERT_TRUE(PutFile(dir_ / L"other.cpp", "MyApp\r\n"));
  CZandrelApp app(Settings());
  bool blocked = false;
  Run(app, [&](MainWindow& main) {
    // The open prompt holds the first drop unfinished, which is the moment to send the second.
    steps_.Then([&](HWND prompt) {
      // Read within the step, because input is free again once the drop has ended.
      blocked = main.peer.input_blocked();
      // Drops reach a window that a modal window disables: this one is refused by the flag.
      PostDrop(main.window(), {4, 4}, {dir_ / L"other.cpp"});
      // The typed key and the click wait for the window: neither reaches it while it is busy.
      PostChars(FieldOf(main.window(), IDC_TO), L"x");
      Click(prompt, IDC_CONVERT);
    });
    PostDrop(main.window(), {4, 4}, {dir_ / L"a.cpp"});
    ASSERT_TRUE(WaitForDrop(main.dialog));
    EXPECT_FALSE(main.peer.input_blocked());
    // A refused drop is not counted as started.
    EXPECT_EQ(main.dialog.drops_started(), 1);
    EXPECT_EQ(TextOf(::GetDlgItem(main.window(), IDC_TO)), L"NewTool");
    main.dialog.EndDialog(2);
  });
  EXPECT_TRUE(blocked);
  EXPECT_EQ(GetFile(dir_ / L"$a.cpp").value_or("none"), "NewTool\r\n");
  EXPECT_FALSE(Exists(dir_ / L"$other.cpp"));
  EXPECT_EQ(steps_.unexpected(), 0);
}

TEST_F(MainWin32, TheAboutBoxOpensFromTheWindowMenuAndTheHelpMenu) {
  struct Case {
    const char* how;
    std::function<void(HWND)> open;
    std::function<void(HWND)> close;
    int result;
  } cases[] = {
      {"the window menu's item, Return",
       [](HWND w) { ::PostMessageW(w, WM_SYSCOMMAND, IDM_ABOUTBOX, 0); },
       [](HWND) { PostKey(VK_RETURN); }, 1},
      {"バージョン情報, Escape",
       [](HWND w) { ::PostMessageW(w, WM_COMMAND, MAKEWPARAM(ID_APP_ABOUT, 0), 0); },
       [](HWND) { PostKey(VK_ESCAPE); }, 2},
      {"バージョン情報, OK", [](HWND w) { ::PostMessageW(w, WM_COMMAND, ID_APP_ABOUT, 0); },
       [](HWND about) { Click(about, 1); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    CZandrelApp app(Settings());
    bool shown = false;
    Run(app, [&](MainWindow& main) {
      // Queued before the box is asked for; the posted commands are handled only after the body
      // has returned.
      steps_.Then([&](HWND about) {
        shown = true;
        EXPECT_EQ(TextOf(about), W("Zandrelのﾊﾞｰｼﾞｮﾝ情報"));
        bool version = false, icon = false;
        for (HWND child = ::GetWindow(about, GW_CHILD); child;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
          version = version || TextOf(child) == L"Zandrel Version 0.6";
          // A static without an icon answers 0, so a single child holding one is enough.
          icon = icon || ::SendMessageW(child, STM_GETICON, 0, 0) != 0;
        }
        EXPECT_TRUE(version);
        EXPECT_TRUE(icon) << "the about box shows the icon";
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(about, 1));
        c.close(about);
        // Posted, not called: the about box is still open during this step, and its answer was
        // queued first. This also closes the main window, which the body leaves open.
        backend_.Post([&app] { app.m_pMainWnd->EndDialog(2); });
      });
      c.open(main.window());
    });
    EXPECT_TRUE(shown);
  }
  EXPECT_EQ(steps_.unexpected(), 0);
}

TEST_F(MainWin32, TheWindowMenuEndsWithTheAboutItemAndHasNoItemOfTheHost) {
  CZandrelApp app(Settings());
  Run(app, [&](MainWindow& main) {
    // FALSE gives the window's own copy of the menu, with the item added to it; TRUE would reset
    // it to the system's default.
    HMENU menu = ::GetSystemMenu(main.window(), FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = ::GetMenuItemCount(menu);
    // The separator, the about item and at least one system command, which also keeps the
    // positions counted from the end valid.
    ASSERT_GE(count, 3);
    // GetMenuItemID gives 0 for a separator.
    EXPECT_EQ(::GetMenuItemID(menu, count - 2), 0u) << "a separator before the item";
    EXPECT_EQ(::GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_ABOUTBOX));
    wchar_t text[64] = L"";
    ::GetMenuStringW(menu, count - 1, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), W("Zandrel のﾊﾞｰｼﾞｮﾝ情報(&A)..."));
    bool close = false;
    for (int i = 0; i < count; ++i) {
      const UINT id = ::GetMenuItemID(menu, i);
      close = close || id == SC_CLOSE;
      // A closed list: an item with any other id fails, and so does a submenu, whose id reads as
      // -1.
      EXPECT_TRUE(id == 0 || id == SC_CLOSE || id == SC_MOVE || id == SC_MINIMIZE ||
                  id == SC_RESTORE || id == SC_SIZE || id == SC_MAXIMIZE || id == IDM_ABOUTBOX)
          << std::hex << id;
    }
    EXPECT_TRUE(close);
    main.dialog.EndDialog(2);
  });
}

TEST_F(MainWin32, TheWindowMenusCommandsMinimiseAndRestoreTheWindow) {
  CZandrelApp app(Settings());
  bool minimised = false, restored = false;
  Run(app, [&](MainWindow& main) {
    ::SendMessageW(main.window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // SendMessage returns after the command has been handled, so the state can be read at once.
    minimised = ::IsIconic(main.window()) != 0;
    ::SendMessageW(main.window(), WM_SYSCOMMAND, SC_RESTORE, 0);
    // Visibility is asked as well, because a hidden window is not iconic either.
    restored = ::IsIconic(main.window()) == 0 && ::IsWindowVisible(main.window());
    main.dialog.EndDialog(2);
  });
  EXPECT_TRUE(minimised);
  EXPECT_TRUE(restored);
}

TEST_F(MainWin32, TheOptionsMenuShowsEachChoiceChecked) {
  struct Case {
    int command;
    std::vector<int> checked;  // after the command
  } cases[] = {
      {ID_UNLISTED_TEXT, {ID_UNLISTED_TEXT}}, {ID_UNLISTED_COPY, {ID_UNLISTED_COPY}},
      {ID_INCLUDE_VCS, {ID_INCLUDE_VCS}},     {ID_EXCLUDE_BUILD, {ID_EXCLUDE_BUILD}},
      {ID_TITLE_CASE, {ID_TITLE_CASE}},
  };
  // ID_EXCLUDE_PATTERNS is in no case's `checked`, so it must stay unmarked after every command.
  const int all[] = {ID_UNLISTED_TEXT, ID_UNLISTED_COPY,    ID_INCLUDE_VCS,
                     ID_EXCLUDE_BUILD, ID_EXCLUDE_PATTERNS, ID_TITLE_CASE};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Each case starts from the same settings, so that a choice saved by the one before cannot
    // show up as a mark here.
    ASSERT_TRUE(PutFile(dir_ / L"Zandrel.ini", kSettings));
    CZandrelApp app(Settings());
    Run(app, [&](MainWindow& main) {
      ::SendMessageW(main.window(), WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
      for (int id : all) {
        const bool want = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
        // For an item that is not in the menu GetMenuState gives all bits set, which reads as
        // checked. That fails here for an item expected unmarked, and at the second reading below
        // for the command's own item.
        const UINT state = ::GetMenuState(main.peer.menu(), static_cast<UINT>(id), MF_BYCOMMAND);
        EXPECT_EQ((state & MF_CHECKED) != 0, want) << id;
      }
      // The same command again takes the choice back.
      ::SendMessageW(main.window(), WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
      const UINT state =
          ::GetMenuState(main.peer.menu(), static_cast<UINT>(c.command), MF_BYCOMMAND);
      EXPECT_EQ(state & MF_CHECKED, 0u);
      main.dialog.EndDialog(2);
    });
  }
}

// Where no program opens the help page (the tests' prefix), it is shown as text in a window of
// its own, captioned as the help.
TEST_F(MainWin32, HelpWithoutARegisteredBrowserOpensAWindowOfItsOwn) {
  struct Case {
    const char* how;
    std::function<void(HWND)> ask;
  } cases[] = {
      {"the ? button", [](HWND w) { Click(w, ID_HELP_FINDER); }},
      {"目次", [](HWND w) { ::PostMessageW(w, WM_COMMAND, MAKEWPARAM(ID_HELP_FINDER, 0), 0); }},
      {"F1", [](HWND w) { PostKey(VK_F1, FieldOf(w, IDC_TO)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    CZandrelApp app(Settings());
    std::wstring shown;
    Run(app, [&](MainWindow& main) {
      steps_.Then([&](HWND help) {
        // The text is taken before the window is destroyed on the next line.
        shown = TextOf(help);
        ::DestroyWindow(help);
        backend_.Post([&app] { app.m_pMainWnd->EndDialog(2); });
      });
      c.ask(main.window());
    });
    EXPECT_NE(shown.find(W("変換元名称")), std::wstring::npos)
        << BytesOf(shown, CP_UTF8).value_or("?");
    // The phrase above proves that the page's content is there; a tag left in it would mean that
    // raw HTML was shown.
    EXPECT_EQ(shown.find(L"<p>"), std::wstring::npos) << "shown as text";
  }
  EXPECT_EQ(steps_.unexpected(), 0);
}

// A help file that cannot be read is one notice over the main window, its path written as the
// system writes paths.
TEST_F(MainWin32, AMissingHelpFileIsANoticeNamingItsPath) {
  CZandrelApp app(Settings());
  std::string missing_path = dir_.bytes() + "\\missing.html";
  // Turns "C:\t\missing.html" into "C:/t/missing.html", so the backslashes expected in the notice
  // must come from the program.
  for (char& ch : missing_path) ch = ch == '\\' ? '/' : ch;
  app.SetHelpFilePath(missing_path);
  std::wstring notice;
  // Stays negative if the step never runs, which the lower bound below then catches.
  LONG off_centre = -1;  // how far the notice's centre is from the main window's
  Run(app, [&](MainWindow& main) {
    // The window, not `main`, which lives only while this step runs.
    const HWND window = main.window();
    steps_.Then([&, window](HWND box) {
      notice = MessageBoxText(box);
      RECT over{}, own{};
      ::GetWindowRect(window, &over);
      ::GetWindowRect(box, &own);
      // Edges 10 and 410 add up to 420, edges 110 and 312 to 422: the difference of 2, halved, is
      // 1 pixel. Both axes are added together.
      off_centre = std::abs((over.left + over.right) - (own.left + own.right)) / 2 +
                   std::abs((over.top + over.bottom) - (own.top + own.bottom)) / 2;
      PostKey(VK_RETURN);
      backend_.Post([&app] { app.m_pMainWnd->EndDialog(2); });
    });
    // Away from the screen's centre, where a window centred on the screen would be.
    ::SetWindowPos(main.window(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::PostMessageW(main.window(), WM_COMMAND, MAKEWPARAM(ID_HELP_FINDER, 0), 0);
  });
  std::wstring missing = W(ui_text::kHelpMissing);
  // Only the words have to match, so line breaks that end the message are dropped before the
  // comparison.
  while (!missing.empty() && (missing.back() == L'\n' || missing.back() == L'\r')) {
    missing.pop_back();
  }
  // The notice must begin with the message; the path is looked for separately.
  EXPECT_EQ(notice.rfind(missing, 0), 0u) << BytesOf(notice, CP_UTF8).value_or("?");
  EXPECT_GE(off_centre, 0);
  EXPECT_LE(off_centre, 2);
  EXPECT_EQ(notice.find(L'/'), std::wstring::npos) << BytesOf(notice, CP_UTF8).value_or("?");
  EXPECT_NE(notice.find(L"\\missing.html"), std::wstring::npos);
  EXPECT_EQ(steps_.unexpected(), 0);
}

TEST_F(MainWin32, ACharacterTheCodePageCannotSpellIsRefusedWithANotice) {
  // Under another code page the character might be spelled, and no notice would come.
  if (::GetACP() != 932) GTEST_SKIP() << "the cases are Shift-JIS's";
  // 한 (U+D55C) has no spelling in code page 932.
  CZandrelApp app(Settings());
  std::wstring typed_notice, dropped_notice;
  const std::wstring korean = dir_ / W("한MyApp.cpp");
  // The content would convert without a question, so an accepted drop would leave a "$" copy for
  // the check below.
  ASSERT_TRUE(PutFile(korean, "MyApp\r\n"));
  Run(app, [&](MainWindow& main) {
    // The first step belongs to the typed character and the second to the dropped file.
    steps_.Then([&](HWND box) {
      typed_notice = MessageBoxText(box);
      PostKey(VK_RETURN);
    });
    steps_.Then([&](HWND box) {
      dropped_notice = MessageBoxText(box);
      PostKey(VK_RETURN);
      backend_.Post([&app] { app.m_pMainWnd->EndDialog(2); });
    });
    HWND field = FieldOf(main.window(), IDC_TO);
    ::SendMessageW(field, EM_SETSEL, 7, 7);
    // The caret stands after the seven letters of "NewTool", so an accepted character would show
    // up as an eighth.
    PostChars(field, L"\xD55C");
    // The drop waits until the first notice has been met, so that its own notice cannot take the
    // first step.
    PumpUntil([&] { return !typed_notice.empty(); });
    EXPECT_EQ(TextOf(::GetDlgItem(main.window(), IDC_TO)), L"NewTool") << "never mangled";
    PostDrop(main.window(), {4, 4}, {korean});
  });
  // The typed character is named by its code point, while the dropped file's name shows the
  // character itself.
  EXPECT_NE(typed_notice.find(L"<U+D55C>"), std::wstring::npos);
  EXPECT_NE(dropped_notice.find(L"\xD55C"), std::wstring::npos) << "the name as it is";
  EXPECT_FALSE(Exists(dir_ / W("$한MyApp.cpp")));
  // The refused character must not reach the saved settings either.
  EXPECT_EQ(SavedSettings().find("to=NewTool\r\n") != std::string::npos, true);
}

}  // namespace
}  // namespace zandrel::ui::wintest
