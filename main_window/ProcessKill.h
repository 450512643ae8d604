#pragma once
// The operating-system pieces the process killer uses, in one place.

#include <windows.h>
#include <tlhelp32.h>

#ifdef UNICODE
#error "The process killer reads the single-byte process entries; build without UNICODE."
#endif

namespace ProcessKill {

using ::CloseHandle;
using ::CreateToolhelp32Snapshot;
using ::GetCurrentProcessId;
using ::OpenProcess;
using ::Process32First;
using ::Process32Next;
using ::PROCESSENTRY32;
using ::TerminateProcess;

// Rights asked for when opening a process to end it (what older headers call
// PROCESS_ALL_ACCESS).
constexpr DWORD kOpenAccess = 0x1F0FFF;
constexpr UINT kKilledExitCode = 1;

}  // namespace ProcessKill
