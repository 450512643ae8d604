// Tolvane.exe [FOLDER | FILE.qb | FILE.txt | FILE.prx]: opens Form1 in the
// folder given (or the folder of the file given, with the file picked) and
// runs the message loop until the window is closed. Further arguments are
// named in a message box and not used.
#include <windows.h>

#include "base/Base.h"
#include "core/files/FileRules.h"
#include "ui/Form1.h"
#include "services/files/JobFiles.h"

namespace tolvane {

namespace {

// Users keep Tolvane.exe in their scripts folder, so the program's own folder
// (searched first by default) and the current one may hold any DLL. From here
// on a DLL loaded by name comes from System32 alone. Looked up at run time:
// Windows 7 has the function only with its update KB2533623; without it the
// current folder at least is taken out of the search.
//
// The DLLs the program imports are bound before this runs, so it imports only
// ones the loader never takes from the program's folder (KnownDLLs, and
// comctl32 through the manifest), and no function whose export forwards to a
// DLL its own DLL does not import (cmake/CheckImports.cmake checks both).
void RestrictDllSearch() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const auto setDefault = SystemFunction<SetDefaultDllDirectoriesFn>(L"kernel32.dll", "SetDefaultDllDirectories");
  if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

}  // namespace

}  // namespace tolvane

using namespace tolvane;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int Show) {
  RestrictDllSearch();  // first, before anything loads a DLL
  const ProgramArguments arguments = ReadProgramArguments(Narrow(GetCommandLineW()));
  Form1 form;
  Form1Options options;
  options.QuitOnDestroy = true;
  options.ShowCommand = Show;
  options.OpenPath = arguments.OpenPath;
  // A portable copy keeps its settings in the file beside it, never in the registry.
  options.SettingsFile = SettingsFile::BesideProgram(ModulePath());
  if (!form.Create(options)) return 1;
  if (!arguments.Ignored.empty())
    MessageBoxW(form.Hwnd(), Widen(IgnoredArgumentsText(arguments.Ignored)).c_str(), Widen(Form1::kTitle).c_str(),
                MB_OK | MB_ICONINFORMATION | MB_APPLMODAL);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (form.PreTranslateMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
