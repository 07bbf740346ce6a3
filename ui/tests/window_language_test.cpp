// The window's own texts in each language: the templates, menus, strings and shell texts of the
// resources, and the texts the window sets as it runs, all from the ui catalog.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/system_text.h"
#include "tests/support/catalog_check.h"
#include "tests/support/scoped_language.h"
#include "ui/busy_text.h"
#include "ui/failure_text.h"
#include "ui/messages.h"
#include "ui/resources.h"

namespace zandrel::ui {
namespace {

using shell::Resources;
using zandrel::testing::IsAscii;

// Calls `each` with every text of `a` and the same text of `b`, whose tables must have the same
// shape (the same templates, controls, items and strings in the same places).
void ForEachTextPair(const Resources& a, const Resources& b,
                     const std::function<void(std::string_view, std::string_view)>& each) {
  // The ASSERT checks guard the indexing below, which walks both tables with one index. They leave
  // only this function, not the test that called it, so a caller goes on after a mismatch of
  // shape.
  ASSERT_EQ(a.dialogs.size(), b.dialogs.size());
  for (std::size_t d = 0; d < a.dialogs.size(); ++d) {
    const shell::DialogTemplate& x = a.dialogs[d];
    const shell::DialogTemplate& y = b.dialogs[d];
    SCOPED_TRACE(::testing::Message() << "template " << x.id);
    ASSERT_EQ(x.id, y.id);
    EXPECT_EQ(x.font, y.font);
    // Both languages share one layout: a translation may not change the size of a template, nor
    // the place and size of a control further down.
    EXPECT_EQ(std::make_pair(x.cx, x.cy), std::make_pair(y.cx, y.cy));
    each(x.caption, y.caption);
    ASSERT_EQ(x.controls.size(), y.controls.size());
    for (std::size_t c = 0; c < x.controls.size(); ++c) {
      const shell::ControlTemplate& p = x.controls[c];
      const shell::ControlTemplate& q = y.controls[c];
      // Counted from 1, so index 0 is reported as control #1.
      SCOPED_TRACE(::testing::Message() << "control #" << c + 1);
      EXPECT_EQ(p.id, q.id);
      EXPECT_EQ(std::tie(p.x, p.y, p.cx, p.cy), std::tie(q.x, q.y, q.cx, q.cy));
      each(p.text, q.text);
      each(p.name, q.name);
      each(p.description, q.description);
    }
  }
  // A lambda cannot name itself when declared with auto, so this is a std::function that calls
  // itself for each submenu. An item without a submenu ends the recursion with two empty spans.
  const std::function<void(std::span<const shell::MenuItem>, std::span<const shell::MenuItem>)>
      items = [&](std::span<const shell::MenuItem> x, std::span<const shell::MenuItem> y) {
        // Leaves only the current level: the items of a submenu with another shape are skipped,
        // while its parent's remaining items are still compared.
        ASSERT_EQ(x.size(), y.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
          EXPECT_EQ(x[i].id, y[i].id);
          each(x[i].text, y[i].text);
          items(x[i].items, y[i].items);
        }
      };
  ASSERT_EQ(a.menus.size(), b.menus.size());
  for (std::size_t m = 0; m < a.menus.size(); ++m) items(a.menus[m].items, b.menus[m].items);
  ASSERT_EQ(a.strings.size(), b.strings.size());
  for (std::size_t s = 0; s < a.strings.size(); ++s) {
    EXPECT_EQ(a.strings[s].id, b.strings[s].id);
    each(a.strings[s].text, b.strings[s].text);
  }
  const shell::ShellTexts& t = a.texts;
  const shell::ShellTexts& u = b.texts;
  // The first entry spells out std::pair so that the element type can be deduced; the rest can
  // then be bare braces. A text added to ShellTexts is compared only once it has a line here.
  for (const auto& [x, y] : {std::pair{t.yes, u.yes},
                             {t.no, u.no},
                             {t.help_caption, u.help_caption},
                             {t.help_missing, u.help_missing},
                             {t.stop, u.stop},
                             {t.stop_description, u.stop_description},
                             {t.restore, u.restore},
                             {t.minimize, u.minimize},
                             {t.close, u.close},
                             {t.unspellable_typed, u.unspellable_typed},
                             {t.unspellable_dropped, u.unspellable_dropped}}) {
    each(x, y);
  }
  // These are not handed to `each`, since they are no texts to translate: the help file and the
  // fonts must be the same in both tables.
  EXPECT_EQ(t.help_file, u.help_file);
  EXPECT_EQ(t.ui_font, u.ui_font);
  EXPECT_EQ(t.fallback_font, u.fallback_font);
}

// The catalog's English form of `written`; nullopt when the catalog has none.
std::optional<std::string_view> EnglishOf(std::string_view written) {
  // The search compares the whole text exactly, so a changed blank or mnemonic mark in a template
  // is enough to find nothing.
  for (const CatalogEntry& entry : kUiCatalog.english) {
    if (entry.written == written) return entry.translated;
  }
  return std::nullopt;
}

// Uses the resources as written as the base of both walks, so that a failure in English can name
// the original text it belongs to.
TEST(WindowLanguage, JapaneseKeepsEveryTemplateTextAndEnglishTakesTheCatalogsThroughout) {
  const Resources& written = ZandrelResources(Language::kAsWritten);
  int texts = 0;
  ForEachTextPair(written, ZandrelResources(Language::kJapanese),
                  [&](std::string_view original, std::string_view japanese) {
                    EXPECT_EQ(japanese, original);
                    // Only texts that hold something are counted, since many controls may have an
                    // empty text, name or description.
                    texts += original.empty() ? 0 : 1;
                  });
  // Two empty tables would have the same shape and pass without one comparison; this lower bound
  // shows that the walk really met texts.
  EXPECT_GT(texts, 80);
  ForEachTextPair(written, ZandrelResources(Language::kEnglish),
                  [&](std::string_view original, std::string_view english) {
                    SCOPED_TRACE(std::string(original));
                    EXPECT_TRUE(IsAscii(english)) << english;
                    // A text that is ASCII already has nothing to translate and must come through
                    // unchanged, with no need for a catalog entry. The others must equal their
                    // catalog entry.
                    if (IsAscii(original)) {
                      EXPECT_EQ(english, original);  // "OK", "?", the version
                    } else {
                      // A missing entry is compared as "(none)", so it shows up as a failed
                      // comparison that names the original, and the walk goes on to the next text.
                      EXPECT_EQ(english, EnglishOf(original).value_or("(none)"));
                    }
                  });
}

TEST(WindowLanguage, TheResourcesFollowTheProcesssLanguage) {
  for (const Language language : {Language::kAsWritten, Language::kJapanese, Language::kEnglish}) {
    // Declared inside the loop, so each choice ends before the next one is made.
    const zandrel::testing::ScopedTextLanguage chosen(language);
    // Compares addresses, not contents: the call without an argument must give the very table that
    // belongs to the language, not an equal copy.
    EXPECT_EQ(&ZandrelResources(), &ZandrelResources(language));
  }
  const zandrel::testing::ScopedTextLanguage english(Language::kEnglish);
  // Literal texts, not catalog lookups, so that a table built from the wrong column is noticed.
  // This one depends on the exit button staying first among the template's controls.
  EXPECT_EQ(ZandrelResources().Dialog(IDD_ZANDREL_DIALOG)->controls[0].text, "&Exit");
  EXPECT_EQ(ZandrelResources().texts.yes, "&Yes");
  EXPECT_EQ(ZandrelResources().String(ID_APP_ABOUT), "About Zandrel");
}

// Each text is read twice through the same CatalogText object, before and after the language
// changes. It therefore has to look up the language at each reading and not keep the form it had
// when the table was built.
TEST(WindowLanguage, EveryTextTheWindowSetsIsInTheCatalogAndReadsInTheChosenLanguage) {
  const struct {
    const char* name;
    CatalogText text;
  } kTexts[] = {
      {"kReleaseNotes", ui_text::kReleaseNotes},
      {"kExtensionHeading", ui_text::kExtensionHeading},
      {"kFlagsHeading", ui_text::kFlagsHeading},
      {"kFlagsTexts[0]", ui_text::kFlagsTexts[0]},
      {"kFlagsTexts[1]", ui_text::kFlagsTexts[1]},
      {"kFlagsTexts[2]", ui_text::kFlagsTexts[2]},
      {"kFlagsTexts[3]", ui_text::kFlagsTexts[3]},
      {"kReplacementArrow", ui_text::kReplacementArrow},
      {"kStopQuestion", ui_text::kStopQuestion},
      {"kCreatedPathHeading", ui_text::kCreatedPathHeading},
      {"kCreatedKindHeading", ui_text::kCreatedKindHeading},
      {"kCreatedRemovalStopped", ui_text::kCreatedRemovalStopped},
      {"kReasonNotAFolder", ui_text::kReasonNotAFolder},
      {"kNoJapaneseFont", ui_text::kNoJapaneseFont},
      {"kYes", ui_text::kYes},
      {"kNo", ui_text::kNo},
      {"kHelpCaption", ui_text::kHelpCaption},
      {"kHelpMissing", ui_text::kHelpMissing},
      {"kStop", ui_text::kStop},
      {"kStopDescription", ui_text::kStopDescription},
      {"kBusy", ui_text::kBusy},
      {"kBusyFiles", ui_text::kBusyFiles},
      {"kBusyFilesSoFar", ui_text::kBusyFilesSoFar},
      {"kBusyRemoving", ui_text::kBusyRemoving},
      {"kRestore", ui_text::kRestore},
      {"kMinimize", ui_text::kMinimize},
      {"kClose", ui_text::kClose},
      {"kUnspellableTyped", ui_text::kUnspellableTyped},
      {"kUnspellableDropped", ui_text::kUnspellableDropped},
      {"kUnspellableArgument", ui_text::kUnspellableArgument},
  };
  for (const auto& c : kTexts) {
    SCOPED_TRACE(c.name);
    // Read before English is chosen, so the process's starting language must give the written
    // form. view() is in the system code page, Utf8Of() in UTF-8.
    EXPECT_EQ(c.text.view(), SystemText(c.text.written()));
    EXPECT_EQ(ui_text::Utf8Of(c.text), c.text.written());
    const zandrel::testing::ScopedTextLanguage english(Language::kEnglish);
    const std::optional<std::string_view> found = EnglishOf(c.text.written());
    // `found` is dereferenced below, so the test stops at the first text that has no entry.
    ASSERT_TRUE(found.has_value()) << "not in the catalog";
    EXPECT_EQ(c.text.view(), SystemText(*found));
    EXPECT_EQ(ui_text::Utf8Of(c.text), *found);
  }
}

TEST(WindowLanguage, TheWindowsLinesInEnglish) {
  // Must come before the table: its texts are made while the table is initialized, and they take
  // the language in force at that moment.
  const zandrel::testing::ScopedTextLanguage english(Language::kEnglish);
  // Percentages are rounded down: 3 of 8 is 37.5 and shows as 37%. While the listing still runs,
  // the total reads "or more". With a total of 0 there is no percentage at all, and the first
  // number, 1, stands alone.
  const struct {
    const char* what;
    std::string text;
    std::string expected;
  } cases[] = {
      {"busy, listing", BusyText({5, 3, 8, false}),
       " Working: file 3 / 8 or more (37%, still counting) "},
      {"busy, listed", BusyText({12, 10, 40, true}), " Working: file 10 / 40 (25%) "},
      {"busy, nothing listed", BusyText({1, 0, 0, false}), " Working: 1 "},
      {"removing", RemovalBusyText(2, 4), " Removing: 2 / 4 (50%) "},
      {"a core reason",
       FailureText(Status(FsAction::kList, FsCode::kSystem, "/p/f", "not a folder")),
       "cannot list the folder /p/f: not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.text, c.expected);
  }
}

}  // namespace
}  // namespace zandrel::ui
