#pragma once

#include <string_view>

#include "platform/catalog.h"

namespace zandrel {
// The ui layer's catalog, compiled from po/ui/.
extern const Catalog kUiCatalog;
}  // namespace zandrel

// The desktop program's own texts, UTF-8, byte for byte; each CatalogText reads in the process's
// language, in the system code page.
namespace zandrel::ui_text {

// The log pane's text until the first drop rewrites it.
inline constexpr CatalogText kReleaseNotes(
    kUiCatalog,
    "0.6版 2011/ 8/31\r\n"
    "1. \r\n"
    " ﾌｫﾙﾀﾞをD&Dした場合に条件不一致時0ﾊﾞｲﾄﾌｧｲﾙで\r\n"
    " 上書きするﾊﾞｸﾞがありました。\r\n"
    "（変換元と変換先名が同一であった場合、\r\n"
    " 変換中止するようにしました。)\r\n"
    " ① 置換先・元名称が一致\r\n"
    " ② 条件に合わず変換先ﾌｧｲﾙ名が元名と同一の時\r\n"
    "#ご連絡事項#\r\n"
    " まだまだ作りこみが甘いかもしれません\r\n"
    " ※安全のためバックアップをとってから作業ください。\r\n");

// The viewer's column headings and flags texts, indexed by flags 0 to 3.
inline constexpr CatalogText kExtensionHeading(kUiCatalog, "拡張子");
inline constexpr CatalogText kFlagsHeading(kUiCatalog, "ﾌｧｲﾙ, 置換");
inline constexpr CatalogText kFlagsTexts[] = {{kUiCatalog, "----,  --"},
                                              {kUiCatalog, "改名 ,  --"},
                                              {kUiCatalog, "改名 ,  --"},
                                              {kUiCatalog, "改名 , 有"}};

// The question before a batch writes into its mirror folder that exists: these lines around it.
inline constexpr CatalogText kMirrorExists(kUiCatalog, "変換先フォルダが既にあります:\r\n");
inline constexpr CatalogText kMirrorOverwrite(kUiCatalog, "中のファイルを上書きしますか？");
// The question before a drop replaces "$" files that exist: these lines around the first (%d:
// how many exist).
inline constexpr CatalogText kOutputsExist(kUiCatalog,
                                           "変換先の $ ファイルが既にあります (%d 個):\r\n");
inline constexpr CatalogText kOutputsOverwrite(kUiCatalog, "上書きしますか？");

// Between the spelling the variant question asks about and what it becomes.
inline constexpr CatalogText kReplacementArrow(kUiCatalog, " → ");

// Asked when the user wants to stop a running drop.
inline constexpr CatalogText kStopQuestion(kUiCatalog, "中断しますか？");

// The window after a stopped folder batch: its heading (%d: how many), columns and kinds.
inline constexpr CatalogText kCreatedHeading(kUiCatalog, "中断した一括変換が作成したもの: %d 個");
inline constexpr CatalogText kCreatedPathHeading(kUiCatalog, "作成したもの");
inline constexpr CatalogText kCreatedKindHeading(kUiCatalog, "種類");
inline constexpr CatalogText kCreatedFolder(kUiCatalog, "フォルダ");
inline constexpr CatalogText kCreatedFile(kUiCatalog, "ファイル");
inline constexpr CatalogText kCreatedHalfWritten(kUiCatalog, "ファイル (書きかけ)");
// The log's lines after a stopped folder batch (%d: counts, %s: a path).
inline constexpr CatalogText kCreatedNothing(kUiCatalog, "中断: 作成したものはありません\r\n");
inline constexpr CatalogText kCreatedKept(kUiCatalog, "中断: 作成したもの %d 個を残しました\r\n");
inline constexpr CatalogText kCreatedRemoved(
    kUiCatalog, "中断: 作成したもの %d 個のうち %d 個を削除しました\r\n");
inline constexpr CatalogText kCreatedRemovalStopped(
    kUiCatalog, "削除を中断しました: 残り %d 個はそのままです\r\n");
inline constexpr CatalogText kCreatedChanged(kUiCatalog,
                                             "削除せず残しました (作成後に変更あり): %s\r\n");
inline constexpr CatalogText kPartialExisted(
    kUiCatalog, "書きかけのファイルは以前からあったものです (削除しません): %s\r\n");

// A failed file-system call, by what was being done (%s: the path, then the reason).
inline constexpr CatalogText kCannotRead(kUiCatalog, "%s を読めません: %s");
inline constexpr CatalogText kCannotWrite(kUiCatalog, "%s を書き込めません: %s");
inline constexpr CatalogText kCannotList(kUiCatalog, "フォルダ %s の中を読めません: %s");
inline constexpr CatalogText kCannotCreateFolder(kUiCatalog, "フォルダ %s を作成できません: %s");
inline constexpr CatalogText kCannotRemove(kUiCatalog, "%s を削除できません: %s");
inline constexpr CatalogText kCannotConvert(kUiCatalog, "%s を変換できません: %s");
inline constexpr CatalogText kCannotUse(kUiCatalog, "%s を扱えません: %s");
// The reasons the core gives itself, in the window's words.
inline constexpr CatalogText kReasonSameFile(kUiCatalog, "変換元と同じファイルです");
inline constexpr CatalogText kReasonNotRegular(kUiCatalog, "通常のファイルではありません");
inline constexpr CatalogText kReasonFolder(kUiCatalog, "フォルダです");
inline constexpr CatalogText kReasonExists(kUiCatalog, "既にあります");
inline constexpr CatalogText kReasonNotAFolder(kUiCatalog, "フォルダではありません");

// The log's line after a folder batch into a mirror that existed: files replaced, files created.
inline constexpr CatalogText kSummaryReplaced(
    kUiCatalog,
    "#上書き# %d 個のファイルは既にあったファイルを置き換えました (新規作成 %d 個)\r\n");
// The log's summary after a drop that left files out (%d: a count, %s: an extension).
inline constexpr CatalogText kSummaryLeftOut(
    kUiCatalog, "#対象外# %d 個のファイル(フォルダ)は変換もコピーもしていません\r\n");
inline constexpr CatalogText kSummaryUnlisted(kUiCatalog, " 一覧にない拡張子 %s: %d 個\r\n");
inline constexpr CatalogText kSummaryNoExtension(kUiCatalog, " 拡張子のないファイル: %d 個\r\n");
inline constexpr CatalogText kSummaryExcluded(kUiCatalog, " 除外パターンに一致: %d 個\r\n");
inline constexpr CatalogText kSummaryNotRegular(kUiCatalog, " リンク・特殊ファイル: %d 個\r\n");
inline constexpr CatalogText kSummaryNameRefused(kUiCatalog, " 名前を変換できないもの: %d 個\r\n");
inline constexpr CatalogText kSummaryUnlistedHint(
    kUiCatalog, " ※ オプション「一覧にない拡張子のテキストも変換する」で変換\r\n");
// ... and the files not converted in their own encoding (%d: a count, %s: the first file).
inline constexpr CatalogText kSummaryRemarks(
    kUiCatalog, "#未変換# %d 個のファイルは文字コードのとおりには変換していません\r\n");
inline constexpr CatalogText kRemarkUtf32(kUiCatalog,
                                          " UTF-32 のため変換せずにコピー: %d 個 (%s)\r\n");
inline constexpr CatalogText kRemarkUnsound(
    kUiCatalog, " UTF-16 が乱れているため変換せずにコピー: %d 個 (%s)\r\n");
inline constexpr CatalogText kRemarkAsBytes(kUiCatalog,
                                            " UTF-16 をバイト列として変換: %d 個 (%s)\r\n");
inline constexpr CatalogText kRemarkUtf8AsBytes(kUiCatalog,
                                                " UTF-8 をバイト列として変換: %d 個 (%s)\r\n");
inline constexpr CatalogText kRemarkCodePageCopied(
    kUiCatalog, " 変換先名称などがその文字コードで書けないため変換せずにコピー: %d 個 (%s)\r\n");
inline constexpr CatalogText kRemarkFirstOfMany(kUiCatalog, "%s ほか");
// ... and, when the converted files were read in more than one encoding, how many in each (%s:
// the encoding, %d: a count; "バイト列" for text of no encoding, "コードページ %d" for another).
inline constexpr CatalogText kSummaryEncodings(kUiCatalog, "#文字コード# ");
inline constexpr CatalogText kSummaryEncodingCount(kUiCatalog, "%s %d 個");
inline constexpr CatalogText kSummaryEncodingSeparator(kUiCatalog, "、");
inline constexpr CatalogText kEncodingBytes(kUiCatalog, "バイト列");
inline constexpr CatalogText kEncodingCodePage(kUiCatalog, "コードページ %s");
// ... and each folder (%s) from which the stale temporaries (%d: how many) of a killed writer
// were removed before the drop wrote there.
inline constexpr CatalogText kSummaryStaleTemporaries(
    kUiCatalog, "#一時ファイル# %s に残っていた古い一時ファイル %d 個を削除しました\r\n");

// The notice after a drop in which file-system calls failed, before one line per failure.
inline constexpr CatalogText kFailuresNotice(kUiCatalog, "ファイル操作に失敗しました:\r\n");
// How many failures the notice lists; a last line counts the rest.
inline constexpr int kFailuresListed = 10;
inline constexpr CatalogText kMoreFailures(kUiCatalog, "ほか %d 件\r\n");
// Said once at start when no font shows Japanese: in English first, since the rest shows as boxes.
inline constexpr CatalogText kNoJapaneseFont(
    kUiCatalog,
    "No Japanese font was found: the window's texts show as boxes.\r\n"
    "Install one, for example the package fonts-ipafont-gothic.\r\n"
    "日本語フォントが見つかりません (fonts-ipafont-gothic を入れてください)。");
// The notice at start when the settings file is there but cannot be read (too large, say),
// before the failure: the built-in table and empty names are used.
inline constexpr CatalogText kSettingsUnreadable(
    kUiCatalog, "設定ファイルを読めません (組み込みの設定で起動します):\r\n");
// The notice when the settings could not be written at exit.
inline constexpr CatalogText kSettingsNotSaved(kUiCatalog, "設定ファイルを書き込めません:\r\n");

// The command line's usage, its help, and the word on an option it does not know (%s: it).
inline constexpr CatalogText kUsage(
    kUiCatalog, "usage: zandrel [PATH...]\n       zandrel --help | --version\n");
inline constexpr CatalogText kUnknownOption(kUiCatalog, "unknown option %s");
inline constexpr CatalogText kHelp(
    kUiCatalog,
    "Opens the Zandrel window. Type the old name and the new name, then drop files or one folder\n"
    "onto the window: each file gets a converted copy \"$\" + its name beside it, the first "
    "folder\n"
    "is mirrored into a converted sibling tree. PATH... given here are dropped as soon as the\n"
    "window shows.\n"
    "\n"
    "  --help, --version\n");

// The shell's own texts: the question's buttons, the help window, the busy indicator, the window
// menu, the Windows backend's refusals of characters the code page cannot spell, and the fonts.
inline constexpr CatalogText kYes(kUiCatalog, "はい(&Y)");
inline constexpr CatalogText kNo(kUiCatalog, "いいえ(&N)");
inline constexpr CatalogText kHelpCaption(kUiCatalog, "Zandrel ヘルプ");
inline constexpr std::string_view kHelpFile = "share/zandrel/help/zandrel.html";
inline constexpr CatalogText kHelpMissing(kUiCatalog, "ヘルプファイルを開けません:\r\n");
inline constexpr CatalogText kStop(kUiCatalog, "中断");
inline constexpr CatalogText kStopDescription(kUiCatalog, "実行中の変換を次のファイルで止めます");
// The busy indicator (UTF-8, for the window as it is: BusyText): the count of a drop of files; a
// folder batch's files done of those listed with the percentage, the total marked as still
// growing until every folder is listed; and the removal of what a stopped batch created.
inline constexpr CatalogText kBusy(kUiCatalog, " 処理中: %d ");
inline constexpr CatalogText kBusyFiles(kUiCatalog, " 処理中: ファイル %d / %d (%d%) ");
inline constexpr CatalogText kBusyFilesSoFar(kUiCatalog,
                                             " 処理中: ファイル %d / %d 以上 (%d%、集計中) ");
inline constexpr CatalogText kBusyRemoving(kUiCatalog, " 削除中: %d / %d (%d%) ");
inline constexpr CatalogText kRestore(kUiCatalog, "元のサイズに戻す(&R)");
inline constexpr CatalogText kMinimize(kUiCatalog, "最小化(&N)");
inline constexpr CatalogText kClose(kUiCatalog, "閉じる(&C)\tAlt+F4");
// A character typed or pasted that the system code page cannot spell (%s: the character).
inline constexpr CatalogText kUnspellableTyped(
    kUiCatalog, "この文字はシステムの文字コードで書けないため入力できません: %s");
// A dropped name with such a character (%s: the name, the character shown as <U+XXXX>).
inline constexpr CatalogText kUnspellableDropped(
    kUiCatalog,
    "システムの文字コードで書けない文字を含む名前のため、このドロップは変換しません:\n%s");
// A name on the command line with such a character, before the name shown with <U+XXXX>.
inline constexpr CatalogText kUnspellableArgument(
    kUiCatalog, "システムの文字コードで書けない文字を含む名前のため、開けません:\n");
inline constexpr std::string_view kUiFont = "ＭＳ Ｐゴシック";
inline constexpr std::string_view kFallbackFont = "IPAPGothic";

// `text` in the process's language in UTF-8, for what takes UTF-8: the resources, the busy
// indicator and the list's headings.
inline std::string_view Utf8Of(const CatalogText& text) {
  return Translate(kUiCatalog, TextLanguage(), text.written());
}

}  // namespace zandrel::ui_text
