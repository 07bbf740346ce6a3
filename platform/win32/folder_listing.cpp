/*
 * Lists an open folder by having the system fill one buffer with records again and again until it
 * reports that no more files are left. Each record is turned into a Listed entry and handed to the
 * caller's function before the next fill overwrites the buffer. A name without a spelling becomes
 * a refused entry and the listing goes on, while a failed system call ends it with an error
 * status.
 */
#include "platform/win32/folder_listing.h"

#include <optional>
#include <string_view>
#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/win32_folder_opener.h"

namespace zandrel {
namespace {

constexpr std::size_t kListBuffer = 64 * 1024;

// The entry of the record `info` in the listing of `folder`, on the volume `volume`; nullopt for
// "." and "..".
std::optional<Listed> ListedEntry(const FILE_ID_BOTH_DIR_INFO& info, const std::string& folder,
                                  std::uint64_t volume, unsigned code_page) {
  // The length is in bytes and the name has no terminator to rely on: 10 bytes make a view of 5
  // two-byte units.
  const std::wstring_view name(info.FileName, info.FileNameLength / sizeof(wchar_t));
  if (name == L"." || name == L"..") return std::nullopt;
  std::optional<std::string> bytes = BytesOf(name, code_page);
  if (!bytes) {
    const std::string shown = ShownBytesOf(name, code_page);
    Listed refused;
    refused.entry.name = shown;
    refused.entry.refused =
        Status(FsAction::kList, FsCode::kSystem, folder + '\\' + shown,
               "the name cannot be spelled in code page " + std::to_string(code_page));
    return refused;
  }
  Listed listed{{std::move(*bytes),
                 EntryKind::kOther,
                 {volume, static_cast<std::uint64_t>(info.FileId.QuadPart)}}};
  // The reparse tag stands where the extended-attribute size would be.
  const bool link = (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(info.EaSize);
  listed.entry.link = link;
  // Links keep kOther from above. A junction carries the directory attribute, so it ends as kOther
  // with file_link false; a link without that attribute gets file_link true.
  if (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    if (!link) listed.entry.kind = EntryKind::kFolder;
  } else if (!link) {
    listed.entry.kind = EntryKind::kFile;
  } else {
    listed.file_link = true;
  }
  return listed;
}

// Calls `take` with each record of a buffer that GetFileInformationByHandleEx filled.
template <typename Take>
void ForEachRecord(const void* buffer, Take take) {
  for (const char* at = static_cast<const char*>(buffer);;) {
    const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
    take(*info);
    // The offset counts bytes from the start of this record, hence the char pointer; zero marks
    // the last record.
    if (info->NextEntryOffset == 0) return;
    at += info->NextEntryOffset;
  }
}

}  // namespace

Status ForEachListed(HANDLE folder, const std::string& path, std::uint64_t volume,
                     unsigned code_page, const std::function<void(Listed&)>& take) {
  const auto take_record = [&](const FILE_ID_BOTH_DIR_INFO& info) {
    std::optional<Listed> listed = ListedEntry(info, path, volume, code_page);
    if (listed) take(*listed);
  };
  // 8-byte aligned, as the records are.
  std::vector<std::uint64_t> buffer(kListBuffer / sizeof(std::uint64_t));
  while (::GetFileInformationByHandleEx(folder, FileIdBothDirectoryInfo, buffer.data(),
                                        static_cast<DWORD>(kListBuffer))) {
    ForEachRecord(buffer.data(), take_record);
  }
  // Running out of entries also ends the loop with a failed call, so only the error code tells a
  // complete listing from a broken one.
  if (const DWORD error = ::GetLastError(); error != ERROR_NO_MORE_FILES) {
    return Failure(FsAction::kList, path, error, code_page);
  }
  return Status::Ok();
}

}  // namespace zandrel
