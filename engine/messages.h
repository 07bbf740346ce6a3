#pragma once

#include <string_view>

#include "platform/system_text.h"

namespace zandrel::engine_text {

// Each text is in the system code page (see SystemText).
// Question about a variant met in a dropped file; %s is the variant.
inline const std::string_view kSingleFileQuestion = SystemText("入力値以外の'%s'も変換しますか？");
// Question about a variant met in a file of a folder tree; the source path, then the variant.
inline const std::string_view kFolderQuestion =
    SystemText("変換元ファイル%sにて\r\n入力値以外の'%s'も変換しますか？");
// Notice shown when a second, different variant is met under replace-all; %s is the variant.
inline const std::string_view kAbortNotice =
    SystemText("さらに異なる文字列%sを検出しました。\r\n..が現在対応できませんので中断します");

}  // namespace zandrel::engine_text
