/*
 * Asks Windows for paths in UTF-16, retrying with a larger buffer until the answer fits, and
 * returns them through Narrow; a failed call gives an empty string.
 */
#include "SystemPaths.h"

#include <windows.h>

#include <vector>

#include "WinText.h"

std::string ModulePath() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    if (n < path.size()) return Narrow(std::wstring_view(path.data(), n));
    // A truncated module path reports only the buffer's size, not the length needed, so the size
    // doubles: 260, 520, 1040.
    path.resize(path.size() * 2);
  }
}

std::string ModuleDirectory() {
  std::string path = ModulePath();
  const std::size_t slash = path.find_last_of("\\/");
  // An empty ModulePath has no slash and so gives "."; "C:\a\b.exe" gives "C:\a".
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string SystemDirectory() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const UINT n = GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
    if (n == 0) return std::string();
    if (n < path.size()) return Narrow(std::wstring_view(path.data(), n));
    // When the buffer is too small, n counts the terminator too, so this size fits exactly.
    path.resize(n);
  }
}

std::string CurrentDirectory() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    if (n == 0) return std::string();
    if (n < path.size()) return Narrow(std::wstring_view(path.data(), n));
    // Checked again by the loop, as another thread may change the directory between calls.
    path.resize(n);
  }
}

std::string FullPath(const std::string& Path) {
  const std::wstring path = Widen(Path);
  std::vector<wchar_t> full(MAX_PATH);
  for (;;) {
    const DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return std::string();
    if (n < full.size()) return Narrow(std::wstring_view(full.data(), n));
    full.resize(n);
  }
}
