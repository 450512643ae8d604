// Plays the three jobs in a running Tolvane window, as a user would, for the
// demonstration run of scripts/run.sh: picks level1 in the list and
// decompiles it, switches to ".txt for Compile" and compiles level1.txt back,
// then unpacks the archive. Each step waits for the job's red time line,
// " complete.", in the log.
#include <windows.h>

#include <cstdio>

#include "app/demo_driver/RemoteForm.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace {

// Presses a job button and waits for the job's end.
bool RunJob(const RemoteForm& Form, int Button, const char* What) {
  std::printf("demo: %s\n", What);
  if (Form.RunJob(Button, 20000)) return true;
  std::printf("demo: %s did not finish\n", What);
  return false;
}

}  // namespace

}  // namespace tolvane

using namespace tolvane;

int main() {
  HWND window = nullptr;
  for (int waited = 0; !window && waited < 30000; waited += 100) {
    window = FindWindowW(L"TolvaneForm1", nullptr);  // the caption names the folder
    if (!window) Sleep(100);
  }
  if (!window) {
    std::printf("demo: no Tolvane window\n");
    return 1;
  }
  const RemoteForm form(window);
  // The start-up run of the tool ends first.
  form.WaitForComplete(1, 20000);

  if (!form.Pick("level1") || !RunJob(form, ctl::decompileButton, "Decompile level1.qb into level1.txt")) return 1;
  SendMessageA(form.Control(ctl::txtOption), BM_CLICK, 0, 0);
  if (!form.Pick("level1") || !RunJob(form, ctl::compileButton, "Compile level1.txt back into level1.qb")) return 1;
  if (!RunJob(form, ctl::unpackButton, "Unpack qb_scripts.prx")) return 1;
  std::printf("demo: all three jobs done\n");
  return 0;
}
