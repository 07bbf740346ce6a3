#pragma once

#include <string_view>

#include "platform/system_text.h"

namespace zandrel::drop_text {

// Each text is in the system code page (see SystemText).
// Lines of the result log.
inline const std::string_view kLogHeader = SystemText("#変換結果#\r\n");
inline const std::string_view kSkipLine = SystemText("%s Skip\r\n");
inline const std::string_view kUnconvertedLine = SystemText("%s->%s 未変換\r\n");
inline const std::string_view kConvertedLine = SystemText("%s->%s %d個変換しました\r\n");
inline const std::string_view kAbandonedLine = SystemText("%s Abort(May be.. Spell miss)\r\n");
inline const std::string_view kFolderHeader = SystemText("【ﾌｫﾙﾀﾞ一括変換】\r\n");
inline const std::string_view kFolderDoneLine =
    SystemText("%s\r\n%d個のファイル(フォルダ)を作成しました\r\n");
inline const std::string_view kFolderRefusedLine =
    SystemText("置換条件に合わないのでキャンセルしました。\r\n");
inline const std::string_view kFolderCancelledLine =
    SystemText("キャンセルしました。\r\n作成中のファイルを手動削除ください。\r\n");
inline const std::string_view kStoppedLine = SystemText("キャンセルしました。\r\n");
inline const std::string_view kClosingAbandoned = SystemText("変換元名称が違っています。\r\n");
inline const std::string_view kClosingDone = SystemText("変換終了しました\r\n");

// Notices.
inline const std::string_view kEmptyNamesNotice = SystemText("置換文字列を指定してください。");
inline const std::string_view kPathTooLongNotice = SystemText("ﾊﾞｯﾌｧｵｰﾊﾞｴﾗｰ!");
inline const std::string_view kFolderNotice =
    SystemText("フォルダD&Dを検出しました。\r\n先頭フォルダ[だけ]を一括変換します");

inline const std::string_view kSeparatorInNamesNotice =
    SystemText("変換元名称・変換先名称にフォルダの区切り文字は使えません。");
inline const std::string_view kMirrorIsSourceNotice = SystemText(
    "フォルダ %s の名前に変換元名称 %s が含まれていないので、変換先が元のフォルダと同じになります。"
    "\r\n名前に %s を含むフォルダ (例: %s) にしてからドロップしてください。");
inline const std::string_view kMirrorSameNamesNotice = SystemText(
    "変換元名称と変換先名称が同じ (%s) なので、変換先が元のフォルダ %s と同じになります。"
    "\r\n変換先名称を変えてからドロップしてください。");
inline const std::string_view kMirrorSameNameNotice = SystemText(
    "フォルダ %s の名前は変換元名称 %s を含みますが、変換しても名前が変わらないので、"
    "変換先が元のフォルダと同じになります。");
inline const std::string_view kMirrorNotAFolderNotice =
    SystemText("変換先 %s はフォルダではありません (リンクの先には書き込みません)。");
inline const std::string_view kMirrorNameRefusedNotice =
    SystemText("フォルダ %s を変換できません: %s");
// The .gitignore file, and how many of its patterns are used.
inline const std::string_view kGitignoreCutNotice =
    SystemText("%s: only its first %d patterns are used, the rest are ignored.");

// Reasons of refused entries, after the path they name.
inline const std::string_view kNoNameReason = SystemText("its new name \"%s\" is not a name");
inline const std::string_view kTwoSourcesReason =
    SystemText("both %s and %s would be written to it: the second is left out");

// What the converted files of a drop were read as, when more than one encoding was met.
inline const std::string_view kReadAsFirstOne = SystemText("%s file as %s");
inline const std::string_view kReadAsFirst = SystemText("%s files as %s");
inline const std::string_view kReadAsNext = SystemText(", %s as %s");
// The reason of a drop that ran out of memory, after the path it was converting.
inline const std::string_view kOutOfMemory = SystemText("out of memory");

}  // namespace zandrel::drop_text
