#pragma once

#include <string_view>

namespace zandrel::drop_text {

// Lines of the result log.
inline constexpr std::string_view kLogHeader = "#変換結果#\r\n";
inline constexpr std::string_view kSkipLine = "%s Skip\r\n";
inline constexpr std::string_view kUnconvertedLine = "%s->%s 未変換\r\n";
inline constexpr std::string_view kConvertedLine = "%s->%s %d個変換しました\r\n";
inline constexpr std::string_view kAbandonedLine = "%s Abort(May be.. Spell miss)\r\n";
inline constexpr std::string_view kFolderHeader = "【ﾌｫﾙﾀﾞ一括変換】\r\n";
inline constexpr std::string_view kFolderDoneLine =
    "%s\r\n%d個のファイル(フォルダ)を作成しました\r\n";
inline constexpr std::string_view kFolderRefusedLine =
    "置換条件に合わないのでキャンセルしました。\r\n";
inline constexpr std::string_view kFolderCancelledLine =
    "キャンセルしました。\r\n作成中のファイルを手動削除ください。\r\n";
inline constexpr std::string_view kClosingAbandoned = "変換元名称が違っています。\r\n";
inline constexpr std::string_view kClosingDone = "変換終了しました\r\n";

// Notices.
inline constexpr std::string_view kEmptyNamesNotice = "置換文字列を指定してください。";
inline constexpr std::string_view kPathTooLongNotice = "ﾊﾞｯﾌｧｵｰﾊﾞｴﾗｰ!";
inline constexpr std::string_view kFolderNotice =
    "フォルダD&Dを検出しました。\r\n先頭フォルダ[だけ]を一括変換します";

}  // namespace zandrel::drop_text
