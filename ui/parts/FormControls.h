// FormControls: a control of the window by its id (ControlIds.h), wherever
// the layout table puts it (on the window, or on a page), and its text as
// UTF-8. Shared by the window and the parts that reach their controls on the
// pages.
#pragma once

#include <windows.h>

#include <string>

namespace tolvane {

// Null when Form has no such control.
HWND FormControl(HWND Form, int Id);
std::string ControlText(HWND Control);
void SetControlText(HWND Control, const std::string& Text);
// The size of Text on one line in Control's font.
SIZE TextExtentIn(HWND Control, const std::wstring& Text);
// A rich-text box's whole text as UTF-16, as the box counts it (a paragraph
// ends with one "\r"), so that its positions are the box's.
std::wstring RichEditText(HWND Box);

}  // namespace tolvane
