// Every label, button, caption and menu title of the templates fits its control as the system's
// dialog manager builds it, in the dialog's font, in English and in Japanese.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "tests/support/scoped_language.h"
#include "ui/resources.h"
#include "ui/tests/win32/win32_ui_support.h"

namespace zandrel::ui::wintest {
namespace {

using shell::ControlKind;
using shell::DialogTemplate;

class NoEvents final : public shell::DialogEvents {
 public:
  void Command(int) override {}
  void SysCommand(int) override {}
  bool TakesDrops(int) const override { return false; }
  void DropFiles(int, std::vector<std::string>) override {}
};

// A button draws its text inside a frame of this many pixels on each side.
constexpr int kButtonFrame = 3;

// `text` as drawn: without its mnemonic marks where the control reads them, without the blanks
// at its end.
std::wstring Drawn(std::wstring text, bool prefix) {
  if (prefix) {
    std::wstring drawn;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == L'&' && i + 1 < text.size()) ++i;
      drawn += text[i];
    }
    text = drawn;
  }
  while (!text.empty() && text.back() == L' ') text.pop_back();
  return text;
}

// The width of `text` in `font`, in pixels.
int WidthOf(HWND window, HFONT font, const std::wstring& text) {
  HDC dc = ::GetDC(window);
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return extent.cx;
}

int ClientWidth(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  return client.right;
}

std::string Utf8(const std::wstring& text) { return BytesOf(text, CP_UTF8).value_or("?"); }

// What does not fit in the windows of the resources in `language`: one line each, naming the
// template, the text, its width and the room it has, in pixels.
std::vector<std::string> Overflows(Language language) {
  const zandrel::testing::ScopedTextLanguage chosen(language);
  const shell::Resources& resources = ZandrelResources();
  shell::win32::Win32Backend backend;
  backend.UseResources(resources);
  NoEvents events;
  std::vector<std::string> overflows;
  const auto note = [&](const DialogTemplate& dialog, const std::wstring& text, int width,
                        int room) {
    if (width <= room) return;
    overflows.push_back(std::to_string(dialog.id) + " \"" + Utf8(text) + "\" " +
                        std::to_string(width) + " > " + std::to_string(room));
  };
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  EXPECT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  for (const DialogTemplate& dialog : resources.dialogs) {
    SCOPED_TRACE("template " + std::to_string(dialog.id));
    std::unique_ptr<shell::DialogPeer> peer =
        backend.CreateDialog(dialog, resources, events, nullptr);
    HWND window = static_cast<shell::win32::Win32DialogPeer&>(*peer).window();
    HWND child = ::GetWindow(window, GW_CHILD);
    for (const shell::ControlTemplate& control : dialog.controls) {
      if (child == nullptr) break;
      HWND at = child;
      child = ::GetWindow(child, GW_HWNDNEXT);
      if (control.text.empty()) continue;
      const auto font = reinterpret_cast<HFONT>(::SendMessageW(at, WM_GETFONT, 0, 0));
      const LONG style = ::GetWindowLongW(at, GWL_STYLE);
      if (control.kind == ControlKind::kStatic) {
        const std::wstring text = Drawn(TextOf(at), (style & SS_NOPREFIX) == 0);
        note(dialog, text, WidthOf(at, font, text), ClientWidth(at));
      } else if (control.kind == ControlKind::kPushButton) {
        const std::wstring text = Drawn(TextOf(at), true);
        note(dialog, text, WidthOf(at, font, text), ClientWidth(at) - 2 * kButtonFrame);
      }
    }
    // The caption, beside the icon and the caption's buttons.
    const LONG style = ::GetWindowLongW(window, GWL_STYLE);
    const bool tool = (::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
    HFONT caption_font =
        ::CreateFontIndirectW(tool ? &metrics.lfSmCaptionFont : &metrics.lfCaptionFont);
    RECT box{};
    ::GetWindowRect(window, &box);
    const int buttons = ((style & WS_SYSMENU) ? 1 : 0) + ((style & WS_MINIMIZEBOX) ? 2 : 0);
    const int button_width = tool ? metrics.iSmCaptionWidth : metrics.iCaptionWidth;
    const int icon = (style & WS_SYSMENU) && !tool ? ::GetSystemMetrics(SM_CXSMICON) + 4 : 0;
    const int frame = 2 * ::GetSystemMetrics(SM_CXFIXEDFRAME) + 4;
    const std::wstring caption = TextOf(window);
    note(dialog, caption, WidthOf(window, caption_font, caption),
         box.right - box.left - frame - icon - buttons * button_width);
    ::DeleteObject(caption_font);
    // The menu bar: every title on one row, as high as one.
    if (HMENU menu = ::GetMenu(window)) {
      MENUBARINFO bar{};
      bar.cbSize = sizeof bar;
      EXPECT_TRUE(::GetMenuBarInfo(window, OBJID_MENU, 0, &bar));
      EXPECT_LE(bar.rcBar.bottom - bar.rcBar.top, ::GetSystemMetrics(SM_CYMENU) + 1);
      RECT first{};
      ::GetMenuItemRect(window, menu, 0, &first);
      for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        RECT item{};
        ::GetMenuItemRect(window, menu, i, &item);
        EXPECT_EQ(item.top, first.top) << "menu title " << i << " on another row";
      }
    }
  }
  return overflows;
}

TEST(TextFitWin32, EveryEnglishTextFitsItsControl) {
  EXPECT_EQ(Overflows(Language::kEnglish), std::vector<std::string>{});
}

// The original texts stay as they are: these two labels are wider than their controls, so that
// the system cuts their last character.
TEST(TextFitWin32, TheJapaneseTextsThatDoNotFitAreKnown) {
  EXPECT_EQ(Overflows(Language::kJapanese),
            (std::vector<std::string>{"102 \"変換元名称\" 60 > 49", "102 \"変換先名称\" 60 > 49"}));
}

}  // namespace
}  // namespace zandrel::ui::wintest
