#include "base/SystemFunction.h"

#include <string>

#include "base/SystemPaths.h"
#include "base/WinText.h"

namespace tolvane {

HMODULE SystemDll(const wchar_t* Dll) {
  const std::string folder = SystemDirectory();
  if (folder.empty()) return nullptr;
  const std::wstring path = Widen(folder) + L"\\" + Dll;
  if (HMODULE loaded = GetModuleHandleW(path.c_str())) return loaded;
  // LOAD_LIBRARY_SEARCH_SYSTEM32 is refused (ERROR_INVALID_PARAMETER) by a
  // Windows 7 without its update KB2533623; there the folder of the DLL,
  // System32, is searched first for its imports instead.
  if (HMODULE loaded = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return loaded;
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace tolvane
