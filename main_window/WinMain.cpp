// Tolvane.exe: opens Form1 and runs the message loop until the window is
// closed. The command line is not used.
#include <windows.h>

#include "Form1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int Show) {
  Form1 form;
  Form1Options options;
  options.QuitOnDestroy = true;
  options.ShowCommand = Show;
  if (!form.Create(options)) return 1;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (form.PreTranslateMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
