// job_start TOOL NAME: in the running Tolvane window, names TOOL on the "Exe"
// page, picks NAME in the list of .qb files and clicks Decompile, as a user
// would; once TOOL's process runs (a child of Tolvane's), waits for it to
// end and prints its exit code. Exit code 0 when the tool ran and ended
// within the wait, 1 otherwise.
//
// The setup tests start a tool that hangs (hang_tool) in the background with
// this, and uninstall once the Decompile's temporary file is there: the
// window's teardown ends the tool after its grace time with exit code 666,
// which this prints; a tool still running after the wait was left behind.
// (The test sees this program's output only once it has ended: wine-run.sh
// passes it on through files.)
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <string>

#include "app/demo_driver/RemoteForm.h"
#include "ui/layout/WindowLayout.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 20000;
// Longer than the uninstaller's 10 s wait for Tolvane, shorter than the
// 60 s after which hang_tool ends by itself.
constexpr DWORD kEndTimeoutMs = 30000;

// The process of Tolvane's whose file name is Name, or 0.
DWORD ChildNamed(DWORD Parent, const std::wstring& Name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
    if (entry.th32ParentProcessID == Parent && lstrcmpiW(entry.szExeFile, Name.c_str()) == 0)
      found = entry.th32ProcessID;
  CloseHandle(snapshot);
  return found;
}

}  // namespace

using namespace tolvane;

int wmain(int Argc, wchar_t** Argv) {
  if (Argc != 3) {
    std::printf("usage: job_start TOOL NAME\n");
    return 2;
  }
  const std::wstring tool = Argv[1];
  HWND window = nullptr;
  for (DWORD waited = 0; !window && waited < kWindowTimeoutMs; waited += 100) {
    window = FindWindowW(L"TolvaneForm1", nullptr);
    if (!window) Sleep(100);
  }
  if (!window) {
    std::printf("job_start: no Tolvane window\n");
    return 1;
  }
  const RemoteForm form(window);
  // The start-up run of the tool ends first: a click meanwhile is refused.
  if (!form.WaitForComplete(1, kWindowTimeoutMs)) {
    std::printf("job_start: the start-up run did not end\n");
    return 1;
  }
  DWORD tolvane = 0;
  GetWindowThreadProcessId(window, &tolvane);
  SendMessageW(form.Control(ctl::toolField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(tool.c_str()));
  SendMessageW(form.Control(ctl::qbOption), BM_CLICK, 0, 0);
  char name[MAX_PATH] = {};
  WideCharToMultiByte(CP_UTF8, 0, Argv[2], -1, name, MAX_PATH, nullptr, nullptr);
  if (!form.Pick(name)) {
    std::printf("job_start: %s is not listed\n", name);
    return 1;
  }
  PostMessageW(form.Control(ctl::decompileButton), BM_CLICK, 0, 0);

  const std::wstring file = tool.substr(tool.find_last_of(L"\\/") + 1);
  HANDLE process = nullptr;
  for (DWORD waited = 0; !process && waited < kWindowTimeoutMs; waited += 100) {
    if (const DWORD id = ChildNamed(tolvane, file))
      process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process) Sleep(100);
  }
  if (!process) {
    std::printf("job_start: the Decompile did not start the tool\n");
    return 1;
  }
  const bool ended = WaitForSingleObject(process, kEndTimeoutMs) == WAIT_OBJECT_0;
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  if (!ended) {
    std::printf("job_start: the tool still runs after %lu ms\n", kEndTimeoutMs);
    return 1;
  }
  std::printf("job_start: the tool ended with %lu\n", code);
  return 0;
}
