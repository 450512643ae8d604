// Tolvane.exe [FOLDER | FILE.qb | FILE.txt | FILE.prx]: opens Form1 in the
// folder given (or the folder of the file given, with the file picked) and
// runs the message loop until the window is closed.
#include <windows.h>
#include <shellapi.h>

#include "Form1.h"
#include "SystemFunction.h"
#include "WinText.h"

namespace {
// The first argument, read from the Unicode command line.
std::string FirstArgument() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args) return std::string();
  const std::string first = count > 1 ? Narrow(args[1]) : std::string();
  LocalFree(args);
  return first;
}
}  // namespace

namespace {

// Users keep Tolvane.exe in their scripts folder, so the program's own folder
// (searched first by default) and the current one may hold any DLL. From here
// on a DLL loaded by name comes from System32 alone. Looked up at run time:
// Windows 7 has the function only with its update KB2533623; without it the
// current folder at least is taken out of the search.
void RestrictDllSearch() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const auto set_default = SystemFunction<SetDefaultDllDirectoriesFn>(L"kernel32.dll", "SetDefaultDllDirectories");
  if (!set_default || !set_default(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int Show) {
  RestrictDllSearch();  // first, before anything loads a DLL
  Form1 form;
  Form1Options options;
  options.QuitOnDestroy = true;
  options.ShowCommand = Show;
  options.OpenPath = FirstArgument();
  if (!form.Create(options)) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (form.PreTranslateMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
