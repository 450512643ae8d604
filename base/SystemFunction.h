// Functions of system DLLs looked up at run time: the ones older Windows
// versions lack (each caller names the version that added it), and the ones
// of DLLs the program does not import (SystemDllFunction).
#pragma once

#include <windows.h>

namespace tolvane {

// Dll's export Name as a function of type Function; null where the DLL is
// not loaded or has no such export. Only DLLs every process has loaded
// already (kernel32, user32, ntdll) are asked for, so nothing is loaded
// here and no DLL search takes place.
template <typename Function>
Function SystemFunction(const wchar_t* Dll, const char* Name) {
  HMODULE module = GetModuleHandleW(Dll);
  return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, Name))) : nullptr;
}

// The system folder's Dll (a bare file name, "shell32.dll"), loaded by its
// full path unless it is loaded already, with the DLLs it imports taken from
// the system folder too; null when it cannot be loaded. It stays loaded for
// the rest of the process.
//
// The program does not import shell32 or comdlg32: the loader binds a
// program's imports before WinMain can restrict the DLL search, and under
// Wine both pull in a DLL that Wine loads from the program's folder when one
// lies there (shell32 -> shlwapi -> shcore, comdlg32 -> winspool -> compstui:
// Wine marks those two "prefer native"). Loaded from here, after that, every
// DLL of theirs comes from System32.
HMODULE SystemDll(const wchar_t* Dll);

// Dll's export Name as a function of type Function, Dll loaded by SystemDll;
// null when either is missing.
template <typename Function>
Function SystemDllFunction(const wchar_t* Dll, const char* Name) {
  HMODULE module = SystemDll(Dll);
  return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, Name))) : nullptr;
}

}  // namespace tolvane
