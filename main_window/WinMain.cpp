// Tolvane.exe [FOLDER | FILE.qb | FILE.txt | FILE.prx]: opens Form1 in the
// folder given (or the folder of the file given, with the file picked) and
// runs the message loop until the window is closed.
#include <windows.h>
#include <shellapi.h>

#include "Form1.h"
#include "WinText.h"

namespace {
// The first argument, read from the Unicode command line.
std::string FirstArgument() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args) return std::string();
  const std::string first = count > 1 ? Narrow(args[1]) : std::string();
  LocalFree(args);
  return first;
}
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int Show) {
  Form1 form;
  Form1Options options;
  options.QuitOnDestroy = true;
  options.ShowCommand = Show;
  options.OpenPath = FirstArgument();
  if (!form.Create(options)) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (form.PreTranslateMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
