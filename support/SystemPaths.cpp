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
    path.resize(path.size() * 2);
  }
}

std::string ModuleDirectory() {
  std::string path = ModulePath();
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string SystemDirectory() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const UINT n = GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
    if (n == 0) return std::string();
    if (n < path.size()) return Narrow(std::wstring_view(path.data(), n));
    path.resize(n);
  }
}
