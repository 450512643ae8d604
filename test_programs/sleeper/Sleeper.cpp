// Test child that just waits: started under various executable names by the
// process killer's tests. Once running it sets the event
// "tolvane-sleeper-<own pid>" if its starter made one, so the starter knows
// it is past start-up. It ends by itself after the given milliseconds
// (default one minute), with exit code 0, so a forgotten copy cannot linger.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace tolvane {}  // namespace tolvane

using namespace tolvane;

int main(int argc, char** argv) {
  DWORD ms = 60000;
  if (argc > 1) ms = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
  const std::string name = "tolvane-sleeper-" + std::to_string(GetCurrentProcessId());
  if (HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, name.c_str())) {
    SetEvent(ready);
    CloseHandle(ready);
  }
  Sleep(ms);
  return 0;
}
