// The system calls by which the process killer (ProcessFinder.cpp) finds and
// ends processes, named ProcessKill::..., with the access it asks for and the
// exit code it gives. A few calls that decide nothing it makes directly
// (WaitForSingleObject, EqualSid, GetCurrentProcess), and UniqueHandle closes
// the handles.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include "base/Base.h"

namespace tolvane {

namespace ProcessKill {

using ::CreateToolhelp32Snapshot;
using ::GetCurrentProcessId;
using ::GetTokenInformation;
using ::OpenProcess;
using ::OpenProcessToken;
using ::Process32FirstW;
using ::Process32NextW;
using ::PROCESSENTRY32W;
using ::ProcessIdToSessionId;
using ::QueryFullProcessImageNameW;
using ::TerminateProcess;

// Rights asked for when opening a process: enough to check whose it is and
// what it runs, and to end it; no more.
constexpr DWORD kOpenAccess = PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE;
constexpr UINT kKilledExitCode = 1;

// IsProcessCritical (Windows 8.1 and later; not every system has it): a
// process whose end stops the system. False when it cannot be asked.
inline bool IsCritical(HANDLE Process) {
  using Query = BOOL(WINAPI*)(HANDLE, PBOOL);
  static const Query query = SystemFunction<Query>(L"kernel32.dll", "IsProcessCritical");
  BOOL critical = FALSE;
  return query && query(Process, &critical) && critical;
}

}  // namespace ProcessKill

}  // namespace tolvane
