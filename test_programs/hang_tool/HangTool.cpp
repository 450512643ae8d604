// A stand-in for qarn.exe that hangs, for the window's job tests. Copied into
// a test folder as qarn.exe.
//   qarn.exe                 writes a usage line and ends (start-up's run)
//   qarn.exe ARGUMENTS...    writes "qarn: hanging on ARGUMENTS\r\n" to
//                            standard error and "partial output\r\n" to
//                            standard output, sets the event named by
//                            TOLVANE_HANG_READY (if set and made by the
//                            test), then waits; after TOLVANE_HANG_MS
//                            (default 60000) it ends with the exit code
//                            TOLVANE_HANG_EXIT (default 0), so a forgotten
//                            copy cannot linger, and TOLVANE_HANG_MS=0 makes
//                            a tool that ends at once with a chosen code.
//   TOLVANE_HANG_CRASH=1     instead of ending, writes through a null pointer
//                            (an access violation, 0xC0000005).
//   TOLVANE_HANG_FLOOD=1     first starts a copy of itself that inherits its
//                            standard handles and writes to standard error
//                            without end ("qarn.exe --flood"), then goes on
//                            as above: a tool that leaves a flooding
//                            grandchild behind.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace tolvane {

namespace {
void Write(DWORD Which, const std::string& Text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(Which), Text.data(), static_cast<DWORD>(Text.size()), &written, nullptr);
}

std::string Environment(const char* Name) {
  char value[512];
  const DWORD n = GetEnvironmentVariableA(Name, value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}
}  // namespace

// Starts "this program --flood" on the same standard handles.
void StartFlood() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\" --flood";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

}  // namespace tolvane

using namespace tolvane;

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--flood") {
    const std::string line(1000, 'f');
    for (;;) Write(STD_ERROR_HANDLE, line + "\r\n");
  }
  if (argc < 2) {
    Write(STD_OUTPUT_HANDLE, "usage: qarn -d|-c|-p ... (hanging stand-in)\r\n");
    return 0;
  }
  std::string args;
  for (int i = 1; i < argc; ++i) args += (i > 1 ? " " : "") + std::string(argv[i]);
  if (Environment("TOLVANE_HANG_FLOOD") == "1") StartFlood();
  Write(STD_ERROR_HANDLE, "qarn: hanging on " + args + "\r\n");
  Write(STD_OUTPUT_HANDLE, "partial output\r\n");
  const std::string ready = Environment("TOLVANE_HANG_READY");
  if (!ready.empty()) {
    if (HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, ready.c_str())) {
      SetEvent(event);
      CloseHandle(event);
    }
  }
  const std::string ms = Environment("TOLVANE_HANG_MS");
  Sleep(ms.empty() ? 60000 : static_cast<DWORD>(std::strtoul(ms.c_str(), nullptr, 10)));
  if (Environment("TOLVANE_HANG_CRASH") == "1") {
    // A null pointer the compiler cannot see (it would make a known one a trap instruction).
    volatile int* null = reinterpret_cast<int*>(static_cast<std::uintptr_t>(std::atoi("0")));
    *null = 1;
  }
  return std::atoi(Environment("TOLVANE_HANG_EXIT").c_str());
}
