#include "platform/win32/long_path.h"

#include <windows.h>

#include <algorithm>

namespace zandrel {
namespace {

bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// True when `path` is "X:\…" or "\\server\share…" with no empty, "." or ".." component after its
// root, so that it can be prefixed as it is.
bool IsPlainAbsolute(const std::wstring& path) {
  std::size_t start;
  if (path.size() >= 3 && IsLetter(path[0]) && path[1] == L':' && path[2] == L'\\') {
    start = 3;
  } else if (path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'\\') {
    start = 2;
  } else {
    return false;
  }
  for (std::size_t i = start; i <= path.size();) {
    std::size_t j = path.find(L'\\', i);
    if (j == std::wstring::npos) j = path.size();
    const std::wstring_view part(path.data() + i, j - i);
    if ((part.empty() && j != path.size()) || part == L"." || part == L"..") return false;
    i = j + 1;
  }
  return true;
}

std::wstring FullPath(const std::wstring& path) {
  DWORD size = MAX_PATH;
  for (;;) {
    std::wstring full(size, L'\0');
    const DWORD n = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (n == 0) return path;
    if (n < size) {
      full.resize(n);
      return full;
    }
    size = n;
  }
}

wchar_t Upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

// True when `base` is one of the device names, ASCII case ignored.
bool IsDeviceName(std::wstring_view base) {
  auto is = [base](std::wstring_view word) {
    if (base.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (Upper(base[i]) != word[i]) return false;
    }
    return true;
  };
  if (base.size() == 3) return is(L"CON") || is(L"PRN") || is(L"AUX") || is(L"NUL");
  if (base.size() != 4 || !(is(L"COM") || is(L"LPT"))) return false;
  const wchar_t digit = base[3];
  // Windows counts the superscript digits one to three as digits too.
  return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
         digit == L'\u00B3';
}

}  // namespace

std::optional<std::string_view> ReservedNameReason(std::wstring_view name) {
  if (!name.empty() && (name.back() == L'.' || name.back() == L' ')) {
    return "a name that ends in a dot or a space";
  }
  // The device is named by what comes before the first dot, spaces before it aside.
  std::wstring_view base = name.substr(0, std::min(name.find(L'.'), name.size()));
  while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
  if (IsDeviceName(base)) return "Windows reserves this name";
  return std::nullopt;
}

std::wstring ExtendedPath(std::wstring_view path) {
  std::wstring p(path);
  for (wchar_t& c : p) {
    if (c == L'/') c = L'\\';
  }
  if (p.rfind(L"\\\\?\\", 0) == 0 || p.rfind(L"\\\\.\\", 0) == 0) return p;
  if (!IsPlainAbsolute(p)) p = FullPath(p);
  if (p.rfind(L"\\\\?\\", 0) == 0 || p.rfind(L"\\\\.\\", 0) == 0) return p;
  if (p.size() >= 2 && p[0] == L'\\' && p[1] == L'\\') return L"\\\\?\\UNC\\" + p.substr(2);
  return L"\\\\?\\" + p;
}

}  // namespace zandrel
