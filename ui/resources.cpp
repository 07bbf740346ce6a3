/*
 * Holds the program's dialogs, menus, strings and icon as constexpr tables and serves them in
 * three language forms. LocalResources copies the tables, puts their texts through the catalog and
 * ends with one shell::Resources whose spans point mostly into its own members. ZandrelResources
 * keeps one such object per language and picks among them, so callers share the same read-only
 * data. A text written here is also what the catalog is asked for, so changing its wording means
 * changing its entry under po/ui/ too.
 */
#include "ui/resources.h"

#include <deque>
#include <vector>

#include "ui/messages.h"

namespace zandrel::ui {
namespace {

using shell::ControlKind;
using shell::ControlTemplate;
using shell::DialogTemplate;
using shell::kStaticId;
using shell::MenuItem;
using shell::MenuKind;
using S = shell::Style;
using W = shell::WindowStyle;

#include "ui/icons/frog16.xpm"
#include "ui/icons/frog32.xpm"

constexpr std::string_view kFont = "ＭＳ Ｐゴシック";
// Both bits are needed for a control that the user sees and reaches with Tab. Button 2 of template
// 102 has S::kTabStop alone, so it starts out hidden.
constexpr S kVisibleTab = S::kVisible | S::kTabStop;
// kNoPrefix keeps & a plain character: without it "D&D" in the labels of template 102 would lose
// its & and underline the second D. Button texts such as "終了(&E)" go without the bit, because
// there & marks the access key.
constexpr S kLabel = S::kVisible | S::kNoPrefix;

// Template 100: the about box.
constexpr ControlTemplate kAboutControls[] = {
    {kStaticId, ControlKind::kIcon, "", 11, 17, 20, 20, S::kVisible, IDR_MAINFRAME},
    {kStaticId, ControlKind::kStatic, "Zandrel Version 0.6", 40, 10, 119, 8, kLabel | S::kGroup},
    {1, ControlKind::kPushButton, "OK", 178, 7, 50, 14, kVisibleTab | S::kGroup | S::kDefPushButton,
     0, "", "バージョン情報を閉じます"},
};

// Template 102: the main window.
constexpr ControlTemplate kMainControls[] = {
    {1, ControlKind::kPushButton, "終了(&E)", 183, 7, 27, 20, kVisibleTab | S::kDefPushButton, 0,
     "", "入力した名前を次回のために残して終了します"},
    {2, ControlKind::kPushButton, "ｷｬﾝｾﾙ", 181, 16, 29, 14, S::kTabStop, 0, "",
     "前回の変換の名前を残して閉じます"},
    {kStaticId, ControlKind::kStatic, "VCppプロジェクト、ファイル名・内容の置換を行います。", 1, 7,
     163, 8, kLabel},
    {IDC_RESULT_LOG, ControlKind::kEdit, "", 1, 84, 209, 120,
     kVisibleTab | S::kBorder | S::kMultiLine | S::kAutoVScroll | S::kAutoHScroll | S::kWantReturn,
     0, "変換結果 (ログ)",
     "変換で行ったことの記録です。ファイルやフォルダをここにドロップしても変換できます"},
    {kStaticId, ControlKind::kStatic, "①複数ソースファイルのD&D  ", 10, 60, 84, 8, kLabel},
    {IDC_TO, ControlKind::kComboBox, "", 7, 30, 87, 66, kVisibleTab, 0, "",
     "置き換え後の新しい名前 (例: NewTool)"},
    {IDC_FROM, ControlKind::kComboBox, "", 107, 30, 87, 62, kVisibleTab, 0, "",
     "置き換える元の名前 (例: MyApp)"},
    {kStaticId, ControlKind::kStatic, "変換元名称", 108, 21, 28, 8, kLabel},
    {kStaticId, ControlKind::kStatic, "変換先名称", 7, 22, 28, 8, kLabel},
    {kStaticId, ControlKind::kStatic, "←", 95, 33, 8, 8, kLabel},
    {kStaticId, ControlKind::kStatic, "②フォルダのD&D(1つのみ)   ", 10, 71, 84, 8, kLabel},
    {ID_HELP_FINDER, ControlKind::kPushButton, "?", 199, 31, 11, 12, kVisibleTab | S::kFlat, 0,
     "ヘルプ", "ヘルプの目次を開きます (F1)"},
    {kStaticId, ControlKind::kStatic, "->同フォルダに$ファイル名を作成", 101, 60, 109, 8, kLabel},
    {kStaticId, ControlKind::kStatic, "->同階層に変換先フォルダを生成", 101, 70, 109, 8, kLabel},
    {kStaticId, ControlKind::kStatic, "①か②の方法にてD&Dするとファイル変換します。", 1, 50, 167, 10,
     kLabel},
};

// Template 131: the variant prompt.
constexpr ControlTemplate kAlartControls[] = {
    {1, ControlKind::kPushButton, "全置換", 13, 55, 38, 14, kVisibleTab | S::kDefPushButton, 0, "",
     "この綴りを、ファイルの残りの同じ綴りもすべて置き換えます"},
    {2, ControlKind::kPushButton, "ｷｬﾝｾﾙ", 138, 55, 42, 14, kVisibleTab, 0, "",
     "このファイルの変換をやめます (フォルダ一括変換では一括変換全体を止めます)"},
    {IDC_CONVERT, ControlKind::kPushButton, "変換", 54, 55, 41, 14, kVisibleTab | S::kDefPushButton,
     0, "", "この箇所だけ置き換えます"},
    {IDC_NO_CONVERT, ControlKind::kPushButton, "無変換", 97, 55, 39, 14,
     kVisibleTab | S::kDefPushButton, 0, "", "この箇所は置き換えません"},
    {IDC_MESSAGE, ControlKind::kStatic, "Static", 7, 7, 173, 46, S::kVisible},
};

// Template 132: the file-type viewer.
constexpr ControlTemplate kConfigControls[] = {
    {1, ControlKind::kPushButton, "設定", 137, 165, 30, 13,
     kVisibleTab | S::kDefPushButton | S::kDisabled, 0, "",
     "使えません: 表は設定ファイルを編集して変えます (ヘルプを参照)"},
    {2, ControlKind::kPushButton, "ｷｬﾝｾﾙ", 137, 181, 29, 14, kVisibleTab, 0, "", "一覧を閉じます"},
    {IDC_FILE_TYPES, ControlKind::kListView, "", 1, 14, 134, 182,
     kVisibleTab | S::kReport | S::kSingleSel | S::kEditLabels | S::kNoSortHeader | S::kBorder, 0,
     "", "拡張子ごとの扱い: 名前を変えるか、中身も置き換えるか"},
    {kStaticId, ControlKind::kStatic, "変換対象ファイル(参照のみ:変更はヘルプを..)", 1, 3, 157, 9,
     S::kVisible | S::kGroup},
};

// Template 133: the question before writing into a mirror folder that exists; ｷｬﾝｾﾙ comes first,
// so that Return alone never overwrites.
constexpr ControlTemplate kOverwriteControls[] = {
    {IDC_OVERWRITE_MESSAGE, ControlKind::kStatic, "", 7, 7, 213, 44, S::kVisible | S::kNoPrefix},
    {2, ControlKind::kPushButton, "ｷｬﾝｾﾙ", 171, 55, 42, 14, kVisibleTab | S::kDefPushButton, 0, "",
     "何も書き込まずに変換をやめます"},
    {1, ControlKind::kPushButton, "上書き", 124, 55, 42, 14, kVisibleTab, 0, "",
     "既にあるフォルダの中のファイルを上書きして変換を続けます"},
};

// Template 134: what a stopped batch created; 閉じる is the default, so that Return keeps it all.
constexpr ControlTemplate kCreatedControls[] = {
    {IDC_CREATED_HEADING, ControlKind::kStatic, "", 7, 5, 286, 10, S::kVisible | S::kNoPrefix},
    {IDC_CREATED_LIST, ControlKind::kListView, "", 7, 17, 286, 140,
     kVisibleTab | S::kReport | S::kSingleSel | S::kNoSortHeader | S::kBorder, 0, "",
     "中断した一括変換が作ったファイルとフォルダ"},
    {IDC_REMOVE_CREATED, ControlKind::kPushButton, "作成したものを削除", 161, 162, 80, 14,
     kVisibleTab, 0, "", "一覧のものを削除します (作成後に変わったものは残します)"},
    {2, ControlKind::kPushButton, "閉じる", 245, 162, 48, 14, kVisibleTab | S::kDefPushButton, 0,
     "", "何も削除せずに閉じます"},
};

// Template 135: the exclude patterns, one a line.
constexpr ControlTemplate kExcludeControls[] = {
    {kStaticId, ControlKind::kStatic, "除外パターン (gitignore の書式で 1 行に 1 つ):", 7, 5, 186,
     10, kLabel},
    {IDC_EXCLUDE_PATTERNS, ControlKind::kEdit, "", 7, 17, 186, 100,
     kVisibleTab | S::kBorder | S::kMultiLine | S::kAutoVScroll | S::kAutoHScroll | S::kWantReturn,
     0, "", "フォルダの一括変換で除くパス。例: *.obj、Debug/、!keep.obj"},
    {1, ControlKind::kPushButton, "OK", 105, 122, 42, 14, kVisibleTab | S::kDefPushButton, 0, "",
     "パターンを保存します"},
    {2, ControlKind::kPushButton, "ｷｬﾝｾﾙ", 151, 122, 42, 14, kVisibleTab, 0, "",
     "変えずに閉じます"},
};

// The rows are filled by position, so the order of DialogTemplate's fields matters. The two
// numbers before the window styles are width and height, and the controls have to fit inside them:
// in template 133 the message ends at 7 + 213 = 220 of 227 across, and the buttons at 55 + 14 = 69
// of 76 down.
constexpr DialogTemplate kDialogs[] = {
    {IDD_ABOUTBOX, "Zandrelのﾊﾞｰｼﾞｮﾝ情報", kFont, 9, 235, 55,
     W::kPopup | W::kCaption | W::kSysMenu | W::kModalFrame | W::kSetFont, 0, kAboutControls},
    {IDD_ZANDREL_DIALOG, "Zandrel(ころころかえる)", kFont, 9, 211, 206,
     W::kOverlapped | W::kVisible | W::kCaption | W::kSysMenu | W::kMinimizeBox | W::kModalFrame |
         W::kSetFont | W::kAppWindow,
     IDR_MAINFRAME, kMainControls},
    {IDD_ALART, "コロコロカエル メッセージ", kFont, 9, 187, 74,
     W::kPopup | W::kCaption | W::kModalFrame | W::kSetFont | W::kToolWindow, 0, kAlartControls},
    {IDD_CONFIG, "参照", kFont, 9, 171, 206,
     W::kPopup | W::kVisible | W::kCaption | W::kSetFont | W::kAppWindow, 0, kConfigControls},
    {IDD_OVERWRITE, "コロコロカエル メッセージ", kFont, 9, 227, 76,
     W::kPopup | W::kCaption | W::kSysMenu | W::kModalFrame | W::kSetFont, 0, kOverwriteControls},
    {IDD_CREATED, "コロコロカエル メッセージ", kFont, 9, 300, 182,
     W::kPopup | W::kCaption | W::kSysMenu | W::kModalFrame | W::kSetFont, 0, kCreatedControls},
    {IDD_EXCLUDE, "除外パターン", kFont, 9, 200, 142,
     W::kPopup | W::kCaption | W::kSysMenu | W::kModalFrame | W::kSetFont, 0, kExcludeControls},
};

// Menu 128: "参照" directly on the bar, then the options and help drop-downs.
constexpr MenuItem kHelpItems[] = {
    {MenuKind::kCommand, "目次", ID_HELP_FINDER},
    {MenuKind::kSeparator, "", 0},
    {MenuKind::kCommand, "バージョン情報", ID_APP_ABOUT},
};
constexpr MenuItem kOptionItems[] = {
    {MenuKind::kCommand, "一覧にない拡張子のテキストも変換する", ID_UNLISTED_TEXT},
    {MenuKind::kCommand, "一覧にない拡張子のファイルもコピーする", ID_UNLISTED_COPY},
    {MenuKind::kSeparator, "", 0},
    {MenuKind::kCommand, "VCS フォルダもコピーする", ID_INCLUDE_VCS},
    {MenuKind::kCommand, "ビルド出力を除く", ID_EXCLUDE_BUILD},
    {MenuKind::kCommand, "除外パターン…", ID_EXCLUDE_PATTERNS},
    {MenuKind::kSeparator, "", 0},
    {MenuKind::kCommand, "先頭だけ大文字の綴りも確認せずに変換する", ID_TITLE_CASE},
    {MenuKind::kSeparator, "", 0},
    {MenuKind::kCommand, "表示言語: 日本語 (次回起動から)", ID_LANGUAGE_JA},
    {MenuKind::kCommand, "表示言語: English (次回起動から)", ID_LANGUAGE_EN},
};
// A drop-down has no command of its own, hence id 0. It refers to its items by span, so
// kOptionItems and kHelpItems have to be declared before this table.
constexpr MenuItem kMainMenuItems[] = {
    {MenuKind::kCommand, "参照", ID_CONFIG},
    {MenuKind::kPopup, "オプション", 0, kOptionItems},
    {MenuKind::kPopup, "ヘルプ", 0, kHelpItems},
};
// The menu and the icon can share IDR_MAINFRAME because they are listed in separate tables, kMenus
// and kIcons.
constexpr shell::MenuTemplate kMenus[] = {{IDR_MAINFRAME, kMainMenuItems}};

constexpr shell::StringEntry kStrings[] = {
    {IDS_ABOUTBOX, "Zandrel のﾊﾞｰｼﾞｮﾝ情報(&A)..."},
    {ID_CONFIG, "設定を参照します"},
    {ID_APP_ABOUT, "バージョン情報"},
    {ID_HELP_FINDER, "目次を表示します"},
};

// Icon 128: 32 × 32 and 16 × 16, 16 colours.
constexpr shell::IconImage kFrogImages[] = {{32, kFrog32}, {16, kFrog16}};
// Holds no text, so LocalResources passes this table on without copying it.
constexpr shell::IconResource kIcons[] = {{IDR_MAINFRAME, kFrogImages}};

// The tables above with each text in one language (UTF-8, the catalog's forms); the fonts and the
// help file's path are no texts and stay as they are.
class LocalResources {
 public:
  // Works in two stages: it fills the owning members with translated copies, then takes the spans
  // over them at the very end. The constexpr tables stay untouched, so each language starts from
  // the same source.
  explicit LocalResources(Language language) : language_(language) {
    for (const DialogTemplate& dialog : kDialogs) {
      std::vector<ControlTemplate>& controls = controls_.emplace_back();
      // Taken by value, so that three texts can be replaced while id, place, size and style come
      // over unchanged.
      for (ControlTemplate control : dialog.controls) {
        control.text = Text(control.text);
        control.name = Text(control.name);
        control.description = Text(control.description);
        controls.push_back(control);
      }
      DialogTemplate local = dialog;
      local.caption = Text(dialog.caption);
      // Set after the last push_back, since a growing vector may move its elements and leave an
      // earlier span dangling. Without this line the copy would still point at the untranslated
      // table.
      local.controls = controls;
      dialogs_.push_back(local);
    }
    // For menu 128, items_ ends up with three vectors: the options, the help items, then the bar,
    // whose two drop-downs point at the first two.
    for (const shell::MenuTemplate& menu : kMenus) menus_.push_back({menu.id, Items(menu.items)});
    for (const shell::StringEntry& entry : kStrings)
      strings_.push_back({entry.id, Text(entry.text)});
    const shell::ShellTexts texts{
        .yes = Text(ui_text::kYes),
        .no = Text(ui_text::kNo),
        .help_caption = Text(ui_text::kHelpCaption),
        .help_file = ui_text::kHelpFile,
        .help_missing = Text(ui_text::kHelpMissing),
        .stop = Text(ui_text::kStop),
        .stop_description = Text(ui_text::kStopDescription),
        .restore = Text(ui_text::kRestore),
        .minimize = Text(ui_text::kMinimize),
        .close = Text(ui_text::kClose),
        .unspellable_typed = Text(ui_text::kUnspellableTyped),
        .unspellable_dropped = Text(ui_text::kUnspellableDropped),
        .ui_font = ui_text::kUiFont,
        .fallback_font = ui_text::kFallbackFont,
    };
    // Has to come last: dialogs_, menus_ and strings_ are plain vectors, and an entry added after
    // this line could move their storage away from under the spans in resources_.
    resources_ = {dialogs_, menus_, strings_, kIcons, texts};
  }
  // A memberwise copy would keep spans into the first object's members, and these would dangle
  // once that object is gone.
  LocalResources(const LocalResources&) = delete;
  LocalResources& operator=(const LocalResources&) = delete;

  const shell::Resources& resources() const { return resources_; }

 private:
  // The check keeps separators and controls without a name or description empty: in a po catalog
  // the empty key belongs to the header, not to a text. The result is a view, so its characters
  // have to outlive the resources that store it.
  std::string_view Text(std::string_view written) const {
    return written.empty() ? written : Translate(kUiCatalog, language_, written);
  }
  // Goes by written(), the UTF-8 source text, and not by view(), which follows the process's
  // language and the system code page and would ignore language_.
  std::string_view Text(const CatalogText& text) const { return Text(text.written()); }

  // A copy of `items` in the language, each drop-down's items copied before it.
  std::span<const MenuItem> Items(std::span<const MenuItem> items) {
    std::vector<MenuItem> local;
    for (MenuItem item : items) {
      item.text = Text(item.text);
      // Recognises a drop-down by its items, not by its kind, and swaps the span into the
      // constexpr table for one into items_. The recursion handles drop-downs inside drop-downs
      // the same way.
      if (!item.items.empty()) item.items = Items(item.items);
      local.push_back(item);
    }
    return items_.emplace_back(std::move(local));
  }

  Language language_;
  // Deques, so that the spans into what was stored stay valid as more is stored.
  std::deque<std::vector<ControlTemplate>> controls_;
  std::deque<std::vector<MenuItem>> items_;
  // Plain vectors are enough for these three, since no span into them is taken until the
  // constructor has added everything.
  std::vector<DialogTemplate> dialogs_;
  std::vector<shell::MenuTemplate> menus_;
  std::vector<shell::StringEntry> strings_;
  shell::Resources resources_{};
};

}  // namespace

const shell::Resources& ZandrelResources() { return ZandrelResources(TextLanguage()); }

// The first call builds all three forms, whichever language it asks for; C++ initialises each
// static once even when threads arrive together. Later calls only pick a reference, which stays
// valid until the statics are destroyed at exit.
const shell::Resources& ZandrelResources(Language language) {
  static const LocalResources kAsWritten(Language::kAsWritten);
  static const LocalResources kJapanese(Language::kJapanese);
  static const LocalResources kEnglish(Language::kEnglish);
  // Without a default, a compiler can warn when Language gains a value that has no case here.
  // kAsWritten leaves the switch and reaches the last return, as would a value outside the
  // enumeration.
  switch (language) {
    case Language::kJapanese:
      return kJapanese.resources();
    case Language::kEnglish:
      return kEnglish.resources();
    case Language::kAsWritten:
      break;
  }
  return kAsWritten.resources();
}

}  // namespace zandrel::ui
