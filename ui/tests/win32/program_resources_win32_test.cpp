// zandrel.exe as Windows reads it: a program of the windows subsystem with icon 128 (the window's
// own pictures), menu 128 and the string table of the window's resources, and the version block
// and manifest of zandrel-cli.exe.
#include <gtest/gtest.h>

#include <vector>

#include "ui/resources.h"
#include "ui/tests/win32/win32_ui_support.h"

// After the program's headers, whose IDOK the system's headers would spell as a macro.
#include "ui/shell/win32/images.h"

namespace zandrel::ui::wintest {
namespace {

// Loads the built program as data and reads its resources back through the system's own calls,
// then compares them with what the window code holds in ZandrelResources() or with the same blocks
// in the command-line program. The fixture opens the module before a test and frees it afterwards,
// so the tests share program_ and none of them runs the program. Menus and icons are first turned
// into plain text or pixel arrays, because their handles cannot be compared by content.
class ProgramResources : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both flags map the file without running its entry point, and resource calls still accept the
    // handle.
    program_ = ::LoadLibraryExW(ProgramBeside(L"zandrel.exe").c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program_, nullptr) << "zandrel.exe is not beside the tests";
  }
  // Runs even when the assertion in SetUp has failed, so program_ can still be null here.
  void TearDown() override {
    if (program_) ::FreeLibrary(program_);
  }
  // The bytes of resource `id` of `type` in `module`.
  static std::string Resource(HMODULE module, LPCWSTR type, int id) {
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    // A missing resource gives an empty string, so callers that compare two results must also
    // check that one is not empty.
    if (found == nullptr) return {};
    HGLOBAL loaded = ::LoadResource(module, found);
    // The locked pointer belongs to the module, so the bytes are copied out; they may hold zeros,
    // hence the explicit size.
    return std::string(static_cast<const char*>(::LockResource(loaded)),
                       ::SizeofResource(module, found));
  }
  HMODULE program_ = nullptr;
};

TEST_F(ProgramResources, TheProgramRunsInTheWindowsSubsystem) {
  // A handle loaded as data carries flags in its two lowest bits; clearing them gives the address
  // where the DOS header lies.
  const auto* image = reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(program_) &
                                                    ~static_cast<ULONG_PTR>(3));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST_F(ProgramResources, TheStringTableIsTheWindowsOwn) {
  const shell::Resources& resources = ZandrelResources();
  ASSERT_FALSE(resources.strings.empty());
  for (const shell::StringEntry& entry : resources.strings) {
    SCOPED_TRACE(entry.id);
    wchar_t text[256] = L"";
    // LoadStringW returns the length in characters and 0 for a missing string, so an absent id
    // stops the test here.
    ASSERT_GT(::LoadStringW(program_, static_cast<UINT>(entry.id), text, 256), 0);
    EXPECT_EQ(std::wstring(text), W(entry.text));
  }
}

// The items of `menu` as "text/id" lines, drop-downs indented under their item.
void Describe(HMENU menu, const std::wstring& indent, std::wstring& out) {
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    wchar_t text[128] = L"";
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE;
    info.dwTypeData = text;
    info.cch = 128;
    ::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    if (info.fType & MFT_SEPARATOR) {
      out += indent + L"-\n";
      continue;
    }
    // A drop-down is written with 0 in place of its identifier, so only its text and its items
    // count: a drop-down "File" holding "Open" with id 5 gives "File/0" and then "  Open/5".
    out += indent + text + L"/" + std::to_wstring(info.hSubMenu ? 0 : info.wID) + L"\n";
    if (info.hSubMenu) Describe(info.hSubMenu, indent + L"  ", out);
  }
}

TEST_F(ProgramResources, Menu128IsTheMenuTheWindowShows) {
  const shell::MenuTemplate* menu = ZandrelResources().Menu(IDR_MAINFRAME);
  ASSERT_NE(menu, nullptr);
  HMENU loaded = ::LoadMenuW(program_, MAKEINTRESOURCEW(IDR_MAINFRAME));
  ASSERT_NE(loaded, nullptr);
  HMENU built = shell::win32::MenuOf(*menu);
  std::wstring from_file, from_template;
  Describe(loaded, L"", from_file);
  Describe(built, L"", from_template);
  EXPECT_EQ(from_file, from_template);
  // Two menus without items would also compare equal; this known item shows that the description
  // has content.
  EXPECT_NE(from_file.find(W("参照") + L"/32771\n"), std::wstring::npos);
  ::DestroyMenu(loaded);
  ::DestroyMenu(built);
}

// The pixels of `icon` at `size`, 0xAARRGGBB, transparent pixels as 0.
std::vector<std::uint32_t> IconPixels(HICON icon, int size) {
  ICONINFO info{};
  if (!::GetIconInfo(icon, &info)) return {};
  BITMAPINFO header{};
  // The negative height asks for rows from the top down, and 32 bits a pixel make each one fit a
  // uint32_t without row padding.
  header.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<std::uint32_t> colour(static_cast<std::size_t>(size) * size);
  std::vector<std::uint32_t> mask(colour.size());
  HDC dc = ::GetDC(nullptr);
  ::GetDIBits(dc, info.hbmColor, 0, size, colour.data(), &header, DIB_RGB_COLORS);
  ::GetDIBits(dc, info.hbmMask, 0, size, mask.data(), &header, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, dc);
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
  for (std::size_t i = 0; i < colour.size(); ++i) {
    // A set mask bit arrives as white and means transparent. With a black mask, colour 0x00FF0000
    // becomes 0xFFFF0000; with a white one it becomes 0.
    colour[i] = (mask[i] & 0xFFFFFF) != 0 ? 0 : 0xFF000000u | (colour[i] & 0xFFFFFF);
  }
  return colour;
}

TEST_F(ProgramResources, Icon128HoldsTheWindowsOwnPictures) {
  const shell::IconResource* icon = ZandrelResources().Icon(IDR_MAINFRAME);
  ASSERT_NE(icon, nullptr);
  for (int size : {32, 16}) {
    SCOPED_TRACE(size);
    const shell::IconImage* image = shell::win32::ImageOf(*icon, size);
    ASSERT_NE(image, nullptr);
    const std::vector<std::uint32_t> want = shell::win32::PixelsOf(*image);
    // A picture of 32 must give 1024 pixels and one of 16 must give 256, the same count that
    // IconPixels returns.
    ASSERT_EQ(want.size(), static_cast<std::size_t>(size) * size);
    auto* loaded = static_cast<HICON>(
        ::LoadImageW(program_, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, size, size, 0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(IconPixels(loaded, size), want);
    ::DestroyIcon(loaded);
    // And the window's icon, drawn from the same pictures.
    HICON drawn = shell::win32::IconOf(*image);
    EXPECT_EQ(IconPixels(drawn, size), want);
    ::DestroyIcon(drawn);
  }
}

TEST_F(ProgramResources, TheVersionBlockAndManifestAreTheCommandLinesOwn) {
  HMODULE cli = ::LoadLibraryExW(ProgramBeside(L"zandrel-cli.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(cli, nullptr);
  // RT_VERSION (16) and RT_MANIFEST (24), each resource 1.
  for (auto [type, id] : {std::pair{MAKEINTRESOURCEW(16), 1}, std::pair{MAKEINTRESOURCEW(24), 1}}) {
    const std::string ours = Resource(program_, type, id);
    // Without this check, a block absent from both programs would pass as equal.
    EXPECT_FALSE(ours.empty());
    EXPECT_EQ(ours, Resource(cli, type, id));
  }
  ::FreeLibrary(cli);
}

}  // namespace
}  // namespace zandrel::ui::wintest
