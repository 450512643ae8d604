// The DPI functions of Windows 10 (version 1607 on), looked up at run time so
// that the program also starts on Windows 7, 8 and 8.1, where each falls back
// to what those systems give: one DPI for the whole system.
#pragma once

#include <windows.h>

namespace tolvane {

// The DPI a window is shown at: GetDpiForWindow, else the screen's.
int WindowDpi(HWND Hwnd);

// The message-box font (the dialogs' font) at Dpi: SystemParametersInfoForDpi,
// else the system's message font scaled from the system DPI.
bool MessageFontForDpi(int Dpi, LOGFONTW& Font);

// The window rectangle for a client rectangle at Dpi: AdjustWindowRectExForDpi,
// else AdjustWindowRectEx (the system DPI's frame).
void AdjustWindowRectForDpi(RECT& Rect, DWORD Style, bool Menu, DWORD ExStyle, int Dpi);

}  // namespace tolvane
