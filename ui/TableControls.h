// The window's controls as the layout table describes them: the window's
// own classes, each kind's class and styles, where a control goes at a DPI,
// and the closed drop-down's height. Form1 makes them and hands them to
// their parts.
#pragma once

#include <windows.h>

#include "ui/layout/WindowLayout.h"

namespace tolvane {

extern const wchar_t kFormClass[];   // the window
extern const wchar_t kFrameClass[];  // a page of the tab strip

void RegisterFormClasses(HINSTANCE Instance, WNDPROC FormProc, WNDPROC FrameProc);

// The rich-text box's class, from System32.
void LoadRichEdit();

// Where Entry's control goes at Dpi in a window grown by Grown. A drop-down
// list's window is as tall as its open list; SetClosedComboHeight gives the
// closed box the table's height.
PixelRect WindowRectOf(const ControlEntry& Entry, int Dpi, FormGrowth Grown);

// Entry's control in Parent at Place, in its first state (".qb for Decompile"
// chosen, Compile disabled until a .txt is picked, the filter line's cue).
HWND CreateTableControl(const ControlEntry& Entry, HWND Parent, const PixelRect& Place);

// A drop-down list's height is that of its open list; the closed box takes
// its height from the selection field, set here to the wanted pixels.
void SetClosedComboHeight(HWND Combo, int Pixels);

}  // namespace tolvane
