// A program that must never run: started, it leaves a marker beside itself
// (its own path with ".ran" added), so a test that plants it under a name
// (payload.exe, mz.txt) sees whether anything ran it. A window program, no
// console: it ends at once.
#include <windows.h>

#include <string>
#include <vector>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  std::vector<wchar_t> self(32768);
  const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  if (n == 0 || n >= self.size() - 8) return 1;
  const std::wstring marker = std::wstring(self.data(), n) + L".ran";
  const HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(file);
  return 0;
}
