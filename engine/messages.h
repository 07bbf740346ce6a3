#pragma once

#include <string_view>

namespace zandrel::engine_text {

// Question about a variant met in a dropped file; %s is the variant.
inline constexpr std::string_view kSingleFileQuestion = "入力値以外の'%s'も変換しますか？";
// Question about a variant met in a file of a folder tree; the source path, then the variant.
inline constexpr std::string_view kFolderQuestion =
    "変換元ファイル%sにて\r\n入力値以外の'%s'も変換しますか？";
// Notice shown when a second, different variant is met under replace-all; %s is the variant.
inline constexpr std::string_view kAbortNotice =
    "さらに異なる文字列%sを検出しました。\r\n..が現在対応できませんので中断します";

}  // namespace zandrel::engine_text
