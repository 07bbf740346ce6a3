#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/messages.h"
#include "platform/catalog.h"
#include "platform/escaped_text.h"

namespace zandrel {
// The drop layer's catalog, compiled from po/drop/.
extern const Catalog kDropCatalog;
}  // namespace zandrel

namespace zandrel::drop_text {

// Each text reads in the process's language, in the system code page (see CatalogText).
// Lines of the result log.
inline constexpr CatalogText kLogHeader(kDropCatalog, "#変換結果#\r\n");
inline constexpr CatalogText kSkipLine(kDropCatalog, "%s Skip\r\n");
inline constexpr CatalogText kUnconvertedLine(kDropCatalog, "%s->%s 未変換\r\n");
inline constexpr CatalogText kConvertedLine(kDropCatalog, "%s->%s %d個変換しました\r\n");
inline constexpr CatalogText kAbandonedLine(kDropCatalog, "%s Abort(May be.. Spell miss)\r\n");
inline constexpr CatalogText kFolderHeader(kDropCatalog, "【ﾌｫﾙﾀﾞ一括変換】\r\n");
inline constexpr CatalogText kFolderDoneLine(kDropCatalog,
                                             "%s\r\n%d個のファイル(フォルダ)を作成しました\r\n");
inline constexpr CatalogText kFolderRefusedLine(kDropCatalog,
                                                "置換条件に合わないのでキャンセルしました。\r\n");
inline constexpr CatalogText kFolderCancelledLine(
    kDropCatalog, "キャンセルしました。\r\n作成中のファイルを手動削除ください。\r\n");
inline constexpr CatalogText kStoppedLine(kDropCatalog, "キャンセルしました。\r\n");
inline constexpr CatalogText kClosingAbandoned(kDropCatalog, "変換元名称が違っています。\r\n");
inline constexpr CatalogText kClosingDone(kDropCatalog, "変換終了しました\r\n");

// Notices.
inline constexpr CatalogText kEmptyNamesNotice(kDropCatalog, "置換文字列を指定してください。");
inline constexpr CatalogText kPathTooLongNotice(kDropCatalog, "ﾊﾞｯﾌｧｵｰﾊﾞｴﾗｰ!");
inline constexpr CatalogText kFolderNotice(
    kDropCatalog, "フォルダD&Dを検出しました。\r\n先頭フォルダ[だけ]を一括変換します");

inline constexpr CatalogText kSeparatorInNamesNotice(
    kDropCatalog, "変換元名称・変換先名称にフォルダの区切り文字は使えません。");
inline constexpr CatalogText kMirrorIsSourceNotice(
    kDropCatalog,
    "フォルダ %s の名前に変換元名称 %s が含まれていないので、変換先が元のフォルダと同じになります。"
    "\r\n名前に %s を含むフォルダ (例: %s) にしてからドロップしてください。");
inline constexpr CatalogText kMirrorSameNamesNotice(
    kDropCatalog,
    "変換元名称と変換先名称が同じ (%s) なので、変換先が元のフォルダ %s と同じになります。"
    "\r\n変換先名称を変えてからドロップしてください。");
inline constexpr CatalogText kMirrorSameNameNotice(
    kDropCatalog,
    "フォルダ %s の名前は変換元名称 %s を含みますが、変換しても名前が変わらないので、"
    "変換先が元のフォルダと同じになります。");
inline constexpr CatalogText kMirrorNotAFolderNotice(
    kDropCatalog, "変換先 %s はフォルダではありません (リンクの先には書き込みません)。");
inline constexpr CatalogText kMirrorNameRefusedNotice(kDropCatalog,
                                                      "フォルダ %s を変換できません: %s");
// The .gitignore file, and how many of its patterns are used.
inline constexpr CatalogText kGitignoreCutNotice(
    kDropCatalog, "%s: only its first %d patterns are used, the rest are ignored.");

// Reasons of refused entries, after the path they name.
inline constexpr CatalogText kNoNameReason(kDropCatalog, "its new name \"%s\" is not a name");
inline constexpr CatalogText kTwoSourcesReason(
    kDropCatalog, "both %s and %s would be written to it: the second is left out");

// What the converted files of a drop were read as, when more than one encoding was met.
inline constexpr CatalogText kReadAsFirstOne(kDropCatalog, "%s file as %s");
inline constexpr CatalogText kReadAsFirst(kDropCatalog, "%s files as %s");
inline constexpr CatalogText kReadAsNext(kDropCatalog, ", %s as %s");
// The reason of a drop that ran out of memory, after the path it was converting.
inline constexpr CatalogText kOutOfMemory(kDropCatalog, "out of memory");

// The texts of the log, the notices and the questions of this layer and of the engine that name
// something or hold a line end: the formats ShownDropText shows a text by.
inline constexpr const CatalogText* kShownTexts[] = {
    &kConvertedLine,
    &kUnconvertedLine,
    &kSkipLine,
    &kAbandonedLine,
    &kLogHeader,
    &kFolderHeader,
    &kFolderDoneLine,
    &kFolderRefusedLine,
    &kFolderCancelledLine,
    &kStoppedLine,
    &kClosingAbandoned,
    &kClosingDone,
    &kFolderNotice,
    &kMirrorIsSourceNotice,
    &kMirrorSameNamesNotice,
    &kMirrorSameNameNotice,
    &kMirrorNotAFolderNotice,
    &kMirrorNameRefusedNotice,
    &kGitignoreCutNotice,
    &engine_text::kFolderQuestion,
    &engine_text::kSingleFileQuestion,
    &engine_text::kAbortNotice,
};

}  // namespace zandrel::drop_text

namespace zandrel {

// `text`, a piece of the log, a notice or a question that the drop or the engine made, as a
// person is shown it: the names in it escaped, its own line ends as they are (EscapeFilledIn).
inline std::string ShownDropText(std::string_view text) {
  std::array<std::string_view, std::size(drop_text::kShownTexts)> formats;
  for (std::size_t i = 0; i < formats.size(); ++i) formats[i] = *drop_text::kShownTexts[i];
  return EscapeFilledIn(text, formats);
}

}  // namespace zandrel
