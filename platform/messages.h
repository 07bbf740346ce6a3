#pragma once

#include <string_view>

#include "platform/catalog.h"

namespace zandrel {
// The platform layer's catalog, compiled from po/platform/.
extern const Catalog kPlatformCatalog;
}  // namespace zandrel

namespace zandrel::platform_text {

// The words a failure's line starts with, by what was being done; each is followed by a space,
// the path, ": " and the system's reason. In the system code page (see SystemText).
inline constexpr CatalogText kCannotRead(kPlatformCatalog, "cannot read");
inline constexpr CatalogText kCannotWrite(kPlatformCatalog, "cannot write");
inline constexpr CatalogText kCannotList(kPlatformCatalog, "cannot list");
inline constexpr CatalogText kCannotCreateFolder(kPlatformCatalog, "cannot create the folder");
inline constexpr CatalogText kCannotRemove(kPlatformCatalog, "cannot remove");
inline constexpr CatalogText kCannotConvert(kPlatformCatalog, "cannot convert");
inline constexpr CatalogText kCannotUse(kPlatformCatalog, "cannot use");

// The reason of a write the system took no byte of, and gave no error for.
inline constexpr CatalogText kWroteNothing(kPlatformCatalog, "the system wrote nothing");

// The reason of a read whose file was cut short, grew or was written to while it was read.
inline constexpr CatalogText kChangedWhileRead(kPlatformCatalog,
                                               "the file changed while it was read");

// The first words of a dry run's lines, before the path (a copy's source, " -> ", its
// destination).
inline constexpr CatalogText kWouldWrite(kPlatformCatalog, "would write ");
inline constexpr CatalogText kWouldDelete(kPlatformCatalog, "would delete ");
inline constexpr CatalogText kWouldRemove(kPlatformCatalog, "would remove ");
inline constexpr CatalogText kWouldCopy(kPlatformCatalog, "would copy ");
inline constexpr CatalogText kWouldCreate(kPlatformCatalog, "would create ");

}  // namespace zandrel::platform_text
