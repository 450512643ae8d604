// The message loop the window benchmarks run Form1 with, as the program's
// own loop does, and the status bar's text.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "ui/Form1.h"

namespace tolvane {

// Handles the thread's pending messages as the program's own loop does.
inline void Pump(Form1* Form) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    if (Form && Form->PreTranslateMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Runs the loop until IsDone() holds.
template <typename Done>
void Loop(Form1* Form, Done IsDone) {
  while (!IsDone()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    Pump(Form);
  }
}

inline std::string StatusText(HWND StatusBar) {
  const LRESULT info = SendMessageA(StatusBar, SB_GETTEXTLENGTHA, 0, 0);
  std::string text(LOWORD(info) + 1, '\0');
  SendMessageA(StatusBar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(&text[0]));
  text.resize(LOWORD(info));
  return text;
}

}  // namespace tolvane
