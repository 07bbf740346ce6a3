#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/win32/windows_api.h"

namespace zandrel {

// The most bytes one ReadFile or WriteFile call is given.
inline constexpr DWORD kMaxTransfer = 1u << 30;

// The attributes and reparse tag of the open `file`; cheap, unlike a volume query.
std::optional<FILE_ATTRIBUTE_TAG_INFO> AttributesOf(HANDLE file);

// True when `tag` tells a reparse point that stands for another file or folder (IsLinkTag).
bool IsLink(const FILE_ATTRIBUTE_TAG_INFO& tag);

// What the open `file`, of the attributes `tag`, is; `entry` treats a link's reparse point as
// kOther.
EntryKind KindOf(HANDLE file, const FILE_ATTRIBUTE_TAG_INFO& tag, bool entry);

// The file index of the open `file`, without the volume (which costs a query of its own).
std::optional<std::uint64_t> IndexOf(HANDLE file);

// The serial number of the volume of the open `file`.
std::optional<std::uint64_t> VolumeOf(HANDLE file);

// The permission bits the open `file` shows: 0444 when it is read-only, 0666 otherwise.
unsigned PermissionsOf(HANDLE file);

// True when the extended path `wide` names a folder, a link to one followed.
bool IsFolderAt(const std::wstring& wide);

}  // namespace zandrel
