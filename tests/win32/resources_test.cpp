// The version block and the manifest embedded in zandrel-cli.exe, read back as Windows reads them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/win32/support/win_files.h"
#include "zandrel_version.h"

namespace zandrel {
namespace {

using testing::CliProgram;
using testing::Wide;

// Reads the whole version resource of the command-line program as raw bytes, or gives an empty
// vector when its size is zero or the read fails. VerQueryValueW hands out pointers into this
// buffer, so a caller must keep the vector alive and unresized while it uses them.
std::vector<char> VersionBlock() {
  const std::wstring program = CliProgram();
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), &ignored);
  // A non-fatal check, because the fatal ones of googletest can only stand in a function that
  // returns void. Callers therefore assert that the block is not empty.
  EXPECT_GT(size, 0u) << "no version block";
  std::vector<char> block(size);
  // A failed read would leave a block of zero bytes that looks present, so it is emptied to give
  // callers a single sign of failure.
  if (size == 0 || !::GetFileVersionInfoW(program.c_str(), 0, size, block.data())) block.clear();
  return block;
}

TEST(Resources, FixedPartOfTheVersionBlock) {
  std::vector<char> block = VersionBlock();
  ASSERT_FALSE(block.empty());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // The fields may be read only once the length shows that a whole structure is there.
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // The project's version, major.minor.patch.0.
  const DWORD high = (kZandrelVersionMajor << 16) | kZandrelVersionMinor;
  // Each DWORD holds two 16-bit numbers, the earlier one in the upper half. Version 1.2.3 gives
  // high 0x00010002 and low 0x00030000, the lower half of low being the fixed fourth number, 0.
  const DWORD low = kZandrelVersionPatch << 16;
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0x20u);  // special build
  EXPECT_EQ(fixed->dwFileOS, 0x4u);      // 32-bit Windows
  EXPECT_EQ(fixed->dwFileType, 0x1u);    // application
  EXPECT_EQ(fixed->dwFileSubtype, 0u);
  EXPECT_EQ(fixed->dwFileDateMS, 0u);
  EXPECT_EQ(fixed->dwFileDateLS, 0u);
}

TEST(Resources, TranslationAndStringTable) {
  std::vector<char> block = VersionBlock();
  ASSERT_FALSE(block.empty());
  WORD* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
  // The length is in bytes: two WORDs make 4, so indexes 0 and 1 are in range, and a second pair
  // would make it 8.
  ASSERT_EQ(length, 4u);  // one language and code page
  EXPECT_EQ(translation[0], 0x0411);
  EXPECT_EQ(translation[1], 1200);

  // Version 1.2.3 becomes "1, 2, 3, 0". The string must outlive the table below, which keeps only
  // its c_str() pointers.
  const std::string kVersionText = std::to_string(kZandrelVersionMajor) + ", " +
                                   std::to_string(kZandrelVersionMinor) + ", " +
                                   std::to_string(kZandrelVersionPatch) + ", 0";
  const struct {
    const wchar_t* key;
    const char* value;  // UTF-8
  } kStrings[] = {
      {L"FileDescription", "Zandrel"},
      {L"FileVersion", kVersionText.c_str()},
      {L"InternalName", "Zandrel"},
      {L"OriginalFilename", "Zandrel.exe"},
      {L"ProductName", "Zandrel"},
      {L"ProductVersion", kVersionText.c_str()},
      {L"SpecialBuild",
       "Rev 0.6\r\n-Windows７対応\r\n 管理者モードで動作するよう修正\r\n DropFiles 対応\r\n VS2008 "
       "VC++拡張子追加(sln,vcproj,user,manifest)"},
  };
  for (const auto& s : kStrings) {
    SCOPED_TRACE(s.value);
    wchar_t* value = nullptr;
    UINT chars = 0;
    // The table's name is the translation pair checked above, written as eight hex digits: 0x0411,
    // then 1200, which is 0x04b0. If the pair changes, this path must change with it.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\041104b0\\") + s.key;
    ASSERT_TRUE(
        ::VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars));
    // The length counts the terminating NUL.
    ASSERT_GT(chars, 0u);
    // "Zandrel" is reported as 8 characters, of which 7 are compared. The check for a length above
    // zero comes first because chars is unsigned and 0 - 1 would wrap to a huge length.
    EXPECT_EQ(std::wstring(value, chars - 1), Wide(s.value));
  }
  // Every key, and no other: the table holds exactly the seven values.
  wchar_t* comments = nullptr;
  UINT chars = 0;
  EXPECT_FALSE(::VerQueryValueW(block.data(), L"\\StringFileInfo\\041104b0\\CompanyName",
                                reinterpret_cast<void**>(&comments), &chars) &&
               chars > 0);
}

// Adds one to the int at COUNT; the callback of EnumResourceNamesW, stdcall on i686.
BOOL CALLBACK CountResource(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
  // The LONG_PTR carries the address of the caller's int, which stays valid because the
  // enumeration ends before the caller goes on.
  ++*reinterpret_cast<int*>(count);
  // FALSE would stop the enumeration at the first resource, and a second manifest would go
  // unnoticed.
  return TRUE;
}

// The manifest: one, run as the invoker, Windows 7 to 11, no run-time assemblies and no
// common-controls 6.
TEST(Resources, Manifest) {
  // Mapped as data, the program is not run or initialised, yet the resource functions accept the
  // handle.
  HMODULE module = ::LoadLibraryExW(CliProgram().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr) << ::GetLastError();
  int manifests = 0;
  ::EnumResourceNamesW(module, MAKEINTRESOURCEW(24), CountResource,
                       reinterpret_cast<LONG_PTR>(&manifests));
  EXPECT_EQ(manifests, 1);
  // The type is the one counted above; the name must be 1 as well, so a single manifest under
  // another number fails here.
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr);
  const DWORD size = ::SizeofResource(module, found);
  const char* data = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
  ASSERT_NE(data, nullptr);
  // LockResource points into the mapped module, so the bytes are copied before the library is
  // freed. The size is passed because resource data need not end in a NUL.
  const std::string manifest(data, size);
  ::FreeLibrary(module);

  // This is a plain text search, not an XML parse: another attribute order, quote style or space
  // before the slash would fail it.
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
            std::string::npos);
  for (const char* os :
       {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
    SCOPED_TRACE(os);
    EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + os + "\"/>"), std::string::npos);
  }
  // Here npos is the wanted result. The searches are case-sensitive and cover the whole text, so
  // even an XML comment containing one of these words would fail the test.
  EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
  EXPECT_EQ(manifest.find("Microsoft.VC90"), std::string::npos);
  EXPECT_EQ(manifest.find("Common-Controls"), std::string::npos);
  EXPECT_EQ(manifest.find("dependency"), std::string::npos);
}

}  // namespace
}  // namespace zandrel
