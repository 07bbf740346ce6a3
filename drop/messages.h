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

}  // namespace zandrel::drop_text
