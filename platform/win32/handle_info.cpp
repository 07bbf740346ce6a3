/*
 * Answers questions about open files, and in one case about a path, with one small system query
 * each. A failed query gives an empty optional, or the plain default where the result has no room
 * for failure.
 */
#include "platform/win32/handle_info.h"

#include "platform/win32/win32_folder_opener.h"

namespace zandrel {

std::optional<FILE_ATTRIBUTE_TAG_INFO> AttributesOf(HANDLE file) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag)) {
    return std::nullopt;
  }
  return tag;
}

bool IsLink(const FILE_ATTRIBUTE_TAG_INFO& tag) {
  return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(tag.ReparseTag);
}

EntryKind KindOf(HANDLE file, const FILE_ATTRIBUTE_TAG_INFO& tag, bool entry) {
  // Tested before the directory attribute, which a junction has too: as an entry it is kOther,
  // otherwise kFolder.
  if (entry && IsLink(tag)) return EntryKind::kOther;
  if (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::kFolder;
  return ::GetFileType(file) == FILE_TYPE_DISK ? EntryKind::kFile : EntryKind::kOther;
}

std::optional<std::uint64_t> IndexOf(HANDLE file) {
  IO_STATUS_BLOCK io{};
  FILE_INTERNAL_INFORMATION info{};
  if (::NtQueryInformationFile(file, &io, &info, sizeof info, FileInternalInformation) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(info.IndexNumber.QuadPart);
}

std::optional<std::uint64_t> VolumeOf(HANDLE file) {
  DWORD serial = 0;
  if (!::GetVolumeInformationByHandleW(file, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) {
    return std::nullopt;
  }
  return serial;
}

unsigned PermissionsOf(HANDLE file) {
  const std::optional<FILE_ATTRIBUTE_TAG_INFO> tag = AttributesOf(file);
  // When the attributes cannot be read, the result is 0666, as for a writable file.
  return tag && (tag->FileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
}

bool IsFolderAt(const std::wstring& wide) {
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  // The failure value has every bit set, so without the first test a missing path would pass as a
  // folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace zandrel
