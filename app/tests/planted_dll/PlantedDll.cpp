// A stand-in for a DLL planted among the user's scripts, built as
// riched20.dll and copied under other names: when any process loads it, it
// leaves "<its file name>.loaded" beside itself (riched20.dll.loaded), so a
// test can tell which of the planted names was loaded. Plain Win32 only, so
// it needs no runtime DLL of its own to load.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE Instance, DWORD Reason, LPVOID) {
  if (Reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t path[MAX_PATH + 16];
  const DWORD n = GetModuleFileNameW(Instance, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return TRUE;
  lstrcpyW(path + n, L".loaded");
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return TRUE;
}
