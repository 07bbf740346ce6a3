#pragma once

#include <string_view>

#include "platform/catalog.h"

namespace zandrel {
// The engine layer's catalog, compiled from po/engine/.
extern const Catalog kEngineCatalog;
}  // namespace zandrel

namespace zandrel::engine_text {

// Each text reads in the process's language, in the system code page (see CatalogText).
// Question about a variant met in a dropped file; %s is the variant.
inline constexpr CatalogText kSingleFileQuestion(kEngineCatalog,
                                                 "入力値以外の'%s'も変換しますか？");
// Question about a variant met in a file of a folder tree; the source path, then the variant.
inline constexpr CatalogText kFolderQuestion(
    kEngineCatalog, "変換元ファイル%sにて\r\n入力値以外の'%s'も変換しますか？");
// Notice shown when a second, different variant is met under replace-all; %s is the variant.
inline constexpr CatalogText kAbortNotice(
    kEngineCatalog, "さらに異なる文字列%sを検出しました。\r\n..が現在対応できませんので中断します");

// Failures and remarks of a file's conversion: the reason of a destination that is its source;
// what was done instead, after the reason; the reason of UTF-32 text.
inline constexpr CatalogText kDestinationIsSource(kEngineCatalog, "the destination is the source");
inline constexpr CatalogText kCopiedUnchanged(kEngineCatalog, "copied unchanged");
inline constexpr CatalogText kUtf32NotConverted(kEngineCatalog, "UTF-32 text is not converted");
inline constexpr CatalogText kUtf8AsBytes(kEngineCatalog, "its UTF-8 text was converted as bytes");
inline constexpr CatalogText kUtf16AsBytes(kEngineCatalog,
                                           "its UTF-16 text was converted as bytes");

}  // namespace zandrel::engine_text
