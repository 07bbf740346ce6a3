// The shell's platform-neutral parts: dialog units, exchanged texts, message maps.
#include <gtest/gtest.h>

#include "ui/icon_position.h"
#include "ui/shell/cmd_target.h"
#include "ui/shell/dialog_units.h"
#include "ui/shell/html_text.h"
#include "ui/shell/widget_text.h"

namespace zandrel::shell {
namespace {

// The help page as plain text, for a system without a program that shows HTML.
TEST(HtmlText, KeepsTheTextAndItsLines) {
  // A block's end gives CR LF. A line break in the source becomes a space between ASCII words but
  // vanishes between Japanese characters, where a space would show as a gap. Inside pre the breaks
  // stay, except the one right after the opening tag.
  const struct {
    const char* what;
    const char* html;
    const char* text;
  } cases[] = {
      {"the head is no text", "<html><head><title>T</title><style>p{}</style></head><p>a</p>",
       "a\r\n"},
      {"blocks end lines", "<h2>1. 見出し</h2><p>本文\nの続き</p><ul><li>x</li><li>y</li></ul>",
       "1. 見出し\r\n本文の続き\r\nx\r\ny\r\n"},
      {"ASCII line ends become spaces", "<p>one\ntwo</p>", "one two\r\n"},
      {"pre keeps its lines", "<pre>\n[Files]\ncpp=3\n</pre>", "[Files]\r\ncpp=3\r\n"},
      {"entities", "<p>&lt;a&gt; &amp; &quot;b&quot;</p>", "<a> & \"b\"\r\n"},
      {"inline tags vanish", "<p><code>~/.config</code>です</p>", "~/.configです\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shell::PlainTextOfHtml(c.html), c.text);
  }
}

TEST(MulDiv, RoundsAsTheSystemDoes) {
  // The result is a * b / c rounded to the nearest integer, halves away from zero: 7 * 6 / 4 is
  // 10.5 and gives 11, and -10.5 gives -11. The product 2000000000 * 2 does not fit in 32 bits, so
  // it needs a wider type before the division. A divisor of 0 gives -1.
  struct Case {
    int a, b, c, expected;
  } cases[] = {
      {7, 6, 4, 11},    // 10.5 rounds up
      {5, 6, 4, 8},     // 7.5 rounds up
      {3, 6, 4, 5},     // 4.5 rounds up
      {1, 1, 3, 0},     // 0.33 rounds down
      {2, 1, 3, 1},     // 0.67 rounds up
      {-7, 6, 4, -11},  // half away from zero
      {7, -6, 4, -11},
      {-7, -6, 4, 11},
      {9, 96, 72, 12},                 // 9 points at 96 dpi
      {1, 2, 0, -1},                   // no divisor
      {2000000000, 2, 4, 1000000000},  // no overflow in the product
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " * " << c.b << " / " << c.c);
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected);
  }
}

TEST(DialogUnits, BaseUnitsAndPixels) {
  // Horizontal values are multiplied by the base width and divided by 4, vertical ones by the base
  // height and divided by 8, both rounded as MulDiv does. In the first row 211 * 6 / 4 is 316.5
  // and gives 317, and 206 * 12 / 8 gives 309. Position and size are converted separately.
  struct Case {
    int letters_width, height;
    BaseUnits units;
    int x, y, cx, cy;
    PixelRect pixels;
  } cases[] = {
      // 52 letters 312 px wide: average 6; height 12.
      {312, 12, {6, 12}, 211, 206, 27, 20, {317, 309, 41, 30}},
      // 338 px: 6.5 rounds to 7 as the system rounds.
      {338, 13, {7, 13}, 1, 84, 209, 120, {2, 137, 366, 195}},
      // 337 px: 337 / 26 = 12, (12 + 1) / 2 = 6.
      {337, 16, {6, 16}, 3, 7, 173, 46, {5, 14, 260, 92}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.letters_width << " / " << c.height);
    // Both steps divide integers: 338 / 26 is 13, and (13 + 1) / 2 is 7, while 312 / 26 is 12, and
    // 13 / 2 is 6.
    const BaseUnits units = BaseUnitsOf(c.letters_width, c.height);
    EXPECT_EQ(units.x, c.units.x);
    EXPECT_EQ(units.y, c.units.y);
    EXPECT_EQ(ToPixels(units, c.x, c.y, c.cx, c.cy), c.pixels);
  }
}

TEST(WidgetText, LineEndsAndInvalidBytes) {
  // CR LF is shown as LF and comes back as CR LF, but a lone CR passes unchanged both ways. In the
  // invalid rows each bad byte gets its own U+FFFD (EF BF BD): the cut pair E5 A4 gives two, and
  // 83 7D gives one followed by "}", since 7D is plain ASCII.
  struct Case {
    std::string bytes, shown, back;
  } cases[] = {
      {"a\r\nb\r\n", "a\nb\n", "a\r\nb\r\n"},
      {"\xE5\xA4\x89\xE6\x8F\x9B", "\xE5\xA4\x89\xE6\x8F\x9B", "\xE5\xA4\x89\xE6\x8F\x9B"},
      {"x\xFFy", "x\xEF\xBF\xBDy", "x\xEF\xBF\xBDy"},  // a stray byte
      {"\x83\x7D", "\xEF\xBF\xBD}", "\xEF\xBF\xBD}"},  // Shift-JIS
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xE5\xA4", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut sequence
      {"lone\rcr", "lone\rcr", "lone\rcr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(ToWidgetText(c.bytes, Utf8Converter()), c.shown);
    // Starts from the shown text and not from the bytes, so a replaced byte cannot be recovered at
    // this level. ExchangedText closes that gap by keeping the bytes beside the text.
    EXPECT_EQ(FromWidgetText(c.shown, Utf8Converter()), c.back);
  }
}

TEST(ExchangedText, KeepsBytesUntilTheTextChanges) {
  ExchangedText text(Utf8Converter());
  const std::string bytes =
      "My\xFF\xFE"
      "App\r\n";
  // Set keeps the bytes and returns the text for the window; Get later compares the window's text
  // with it.
  const std::string shown = text.Set(bytes);
  EXPECT_EQ(text.Get(shown), bytes);  // untouched: the bytes survive
  // One added character is enough to make the whole text be converted anew, so FF and FE are lost
  // although the edit did not touch them.
  EXPECT_EQ(text.Get(shown + "x"),
            "My\xEF\xBF\xBD\xEF\xBF\xBD"
            "App\r\nx");  // edited
}

TEST(ExchangedText, AppendsOnlyWhatConvertsPiecewise) {
  // Appending is allowed only where converting the two pieces apart gives the same text as
  // converting them joined. "#a\r" and "\nb" apart would show a CR and an LF, but joined they hold
  // one CR LF, shown as a single LF.
  struct Case {
    std::string held, more;
    bool appended;
  } cases[] = {
      {"#a\r\n", "b\r\n", true},
      {"#a\r", "\nb", false},     // a CR LF split between the two
      {"#a\xFF", "b", false},     // held bytes that are not UTF-8
      {"#a", "\xE5\xA4", false},  // a cut sequence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held + "|" + c.more);
    ExchangedText text(Utf8Converter());
    text.Set(c.held);
    std::string more;
    EXPECT_EQ(text.Append(c.more, more), c.appended);
    // A refused append leaves the held bytes as they were, so the caller can still set the full
    // text instead.
    EXPECT_EQ(text.bytes(), c.appended ? c.held + c.more : c.held);
    if (c.appended) {
      // The shown text must follow the append too, or the next Get would take the window's text
      // for an edit.
      EXPECT_EQ(text.shown(), ToWidgetText(c.held + c.more, Utf8Converter()));
    }
  }
}

// A window class with a base map and a derived map, as the program's classes have.
class Base : public CCmdTarget {
 public:
  const MessageMap* GetMessageMap() const override {
    static const MessageMapEntry kEntries[] = {
        {MessageKind::kCommand, 1, 1, &CommandHandler<Base, &Base::OnOne>},
        {MessageKind::kCommand, 5, 5, &CommandHandler<Base, &Base::OnFive>},
    };
    // The link to the parent's map is what lets a search go on when no entry here matches.
    static const MessageMap kMap{CCmdTarget::GetMessageMap(), kEntries};
    return &kMap;
  }
  void OnOne() { calls += "base1 "; }
  void OnFive() { calls += "base5 "; }
  // Each handler adds its name and a space, so the string shows which handlers ran and in what
  // order.
  std::string calls;
};

// OnFive is not virtual and merely hides the one in Base. Which of the two runs is decided by the
// order in which the maps are searched.
class Derived : public Base {
 public:
  const MessageMap* GetMessageMap() const override {
    // The two numbers of an entry are the first and last id, both included. SysCommandHandler
    // passes the id on, so one method can serve all of 16 to 31, while the command handlers take
    // no argument.
    static const MessageMapEntry kEntries[] = {
        {MessageKind::kCommand, 5, 5, &CommandHandler<Derived, &Derived::OnFive>},
        {MessageKind::kSysCommand, 16, 31, &SysCommandHandler<Derived, &Derived::OnSys>},
    };
    static const MessageMap kMap{Base::GetMessageMap(), kEntries};
    return &kMap;
  }
  void OnFive() { calls += "derived5 "; }
  void OnSys(int id) { calls += "sys" + std::to_string(id) + " "; }
};

TEST(MessageMap, DerivedEntriesFirstThenTheBase) {
  // The search stops at the first match: command 5 is in both maps, yet "derived5 " alone is
  // recorded. The ids 16, 31 and 32 test both ends of the range and the first id past it.
  struct Case {
    Message message;
    bool handled;
    std::string calls;
  } cases[] = {
      {{MessageKind::kCommand, 5}, true, "derived5 "},
      {{MessageKind::kCommand, 1}, true, "base1 "},
      {{MessageKind::kCommand, 2}, false, ""},
      {{MessageKind::kSysCommand, 16}, true, "sys16 "},
      {{MessageKind::kSysCommand, 31}, true, "sys31 "},
      {{MessageKind::kSysCommand, 32}, false, ""},
      {{MessageKind::kCommand, 16}, false, ""},  // the kind must match too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.id);
    // A new target for each case, so that its record starts empty.
    Derived target;
    EXPECT_EQ(target.OnCmdMsg(c.message), c.handled);
    EXPECT_EQ(target.calls, c.calls);
  }
}

TEST(DropList, FinishesOnce) {
  DropList drop({"/a", "/b"});
  EXPECT_TRUE(drop.Finish());
  // The second call reports that there was nothing left to finish; the paths stay readable
  // afterwards.
  EXPECT_FALSE(drop.Finish());
  EXPECT_EQ(drop.paths().size(), 2u);
}

TEST(MinimizedIcon, CentredAsThePaintHandlerDrawsIt) {
  struct Case {
    int client;
    ui::IconPoint at;
  } cases[] = {{36, {2, 2}}, {33, {1, 1}}, {20, {-5, -5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.client);
    EXPECT_EQ(ui::MinimizedIconPosition(c.client, c.client, 32, 32), c.at);
  }
}

}  // namespace
}  // namespace zandrel::shell
