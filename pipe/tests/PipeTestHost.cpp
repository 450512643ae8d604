// A host of the console pipe control for the tests of what a host's end leaves
// behind. It runs the test child (with a grandchild) through a ShellPipe,
// writes the child's "grandchild=" and "pid=" lines to its own standard
// output, and then ends without the control's teardown, as its one argument says:
//   exit    ExitProcess(0)
//   crash   an access violation, left unhandled
//   hang    sleep for ever (the test ends it from outside)
#include "base/Base.h"
#include "pipe/ShellPipe.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace tolvane {

namespace {

struct Collector : ShellPipeEvents {
  ShellPipe* pipe = nullptr;
  std::string received;
  void DataArrival(int32_t) override { received += pipe->GetData(); }
};

void WriteOut(const std::string& Text) {
  DWORD done = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), Text.data(), static_cast<DWORD>(Text.size()), &done, nullptr);
}

std::string ChildCommandLine() { return "\"" + ModuleDirectory() + "\\pipe_test_child.exe\" spawn:60000 pid hang"; }

}  // namespace

}  // namespace tolvane

using namespace tolvane;

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  Collector events;
  // Deliberately never destroyed: the control's teardown must not run.
  auto* pipe = new ShellPipe(&events);
  pipe->PollInterval(10);
  events.pipe = pipe;
  if (pipe->Run(ChildCommandLine()) != ShellPipe::RunStarted) return 3;
  const DWORD start = GetTickCount();
  while (events.received.find("pid=") == std::string::npos ||
         events.received.find('\n', events.received.find("pid=")) == std::string::npos) {
    if (GetTickCount() - start > 10000) return 4;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  WriteOut(events.received);
  if (mode == "exit") ExitProcess(0);
  if (mode == "crash") {
    volatile int* target = reinterpret_cast<volatile int*>(std::strtoull("0", nullptr, 10));
    *target = 1;
  }
  Sleep(INFINITE);
  return 0;
}
