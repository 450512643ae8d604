// A function of a system DLL looked up at run time, for the ones older
// Windows versions lack (each caller names the version that added it).
#pragma once

#include <windows.h>

// Dll's export Name as a function of type Function; null where the DLL is
// not loaded or has no such export. Only DLLs every process has loaded
// already (kernel32, user32, ntdll) are asked for, so nothing is loaded
// here and no DLL search takes place.
template <typename Function>
Function SystemFunction(const wchar_t* Dll, const char* Name) {
  HMODULE module = GetModuleHandleW(Dll);
  return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, Name))) : nullptr;
}
