#include "base/SystemPaths.h"

#include <windows.h>

#include <vector>

#include "base/WinText.h"

namespace tolvane {

namespace {

// The path Ask(buffer, size) writes, for the Get...Directory and
// Get...PathName calls: each returns the length written, or, when the buffer
// is too small, the size it needs (terminator included); 0 on failure. The
// buffer grows until the path fits.
template <typename Ask>
std::string AskedPath(const Ask& Call) {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    using Size = decltype(Call(path.data(), 0));
    const Size n = Call(path.data(), static_cast<Size>(path.size()));
    if (n == 0) return std::string();
    // A length that fits excludes the terminator and so stays below the buffer size. With 260
    // units, a path of 259 fits; one of 260 returns 261, which becomes the next size.
    if (n < path.size()) return Narrow(std::wstring_view(path.data(), n));
    path.resize(n);
  }
}

}  // namespace

std::string ModulePath() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    if (n < path.size()) return Narrow(std::wstring_view(path.data(), n));
    // GetModuleFileNameW cuts the path and returns the buffer size, not the size needed, so the
    // buffer doubles: 260, 520, 1040.
    path.resize(path.size() * 2);
  }
}

std::string ModuleDirectory() {
  std::string path = ModulePath();
  const std::size_t slash = path.find_last_of("\\/");
  // An empty path from a failed ModulePath has no slash either and gives ".".
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string SystemDirectory() {
  return AskedPath([](wchar_t* Buffer, UINT Size) { return GetSystemDirectoryW(Buffer, Size); });
}

std::string WindowsDirectory() {
  return AskedPath([](wchar_t* Buffer, UINT Size) { return GetWindowsDirectoryW(Buffer, Size); });
}

std::string CurrentDirectory() {
  return AskedPath([](wchar_t* Buffer, DWORD Size) { return GetCurrentDirectoryW(Size, Buffer); });
}

std::string FullPath(const std::string& Path) {
  const std::wstring path = Widen(Path);
  return AskedPath(
      [&path](wchar_t* Buffer, DWORD Size) { return GetFullPathNameW(path.c_str(), Size, Buffer, nullptr); });
}

bool IsFile(const std::wstring& Path) {
  const DWORD attributes = GetFileAttributesW(Path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::string& Path) { return IsFile(Widen(Path)); }

std::string ShortPath(const std::string& Path) {
  const std::wstring path = Widen(Path);
  return AskedPath([&path](wchar_t* Buffer, DWORD Size) { return GetShortPathNameW(path.c_str(), Buffer, Size); });
}

std::string EnvironmentVariable(const char* Name) {
  const std::wstring name = Widen(Name);
  std::vector<wchar_t> value(256);
  for (;;) {
    const DWORD n = GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n < value.size()) return Narrow(std::wstring(value.data(), n));
    value.resize(n);
  }
}

}  // namespace tolvane
