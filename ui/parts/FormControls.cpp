#include "ui/parts/FormControls.h"

#include <richedit.h>

#include "base/Base.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

HWND FormControl(HWND Form, int Id) {
  if (!Form) return nullptr;
  const ControlEntry* entry = FindControlEntry(Id);
  if (!entry) return nullptr;
  // GetDlgItem searches direct children only, so a control inside a frame needs the frame's handle
  // first. The recursion ends at the form, and a missing parent gives null.
  HWND parent = entry->ParentId == ctl::Form ? Form : FormControl(Form, entry->ParentId);
  return parent ? GetDlgItem(parent, Id) : nullptr;
}

std::string ControlText(HWND Control) {
  if (!Control) return {};
  const int length = GetWindowTextLengthW(Control);
  // One more unit than the length, for the terminator that GetWindowTextW writes; the resize below
  // cuts it off again.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(Control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return Narrow(text);
}

void SetControlText(HWND Control, const std::string& Text) { SetWindowTextW(Control, Widen(Text).c_str()); }

SIZE TextExtentIn(HWND Control, const std::wstring& Text) {
  SIZE extent{0, 0};
  if (HDC dc = GetDC(Control)) {
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Control, WM_GETFONT, 0, 0)));
    GetTextExtentPoint32W(dc, Text.c_str(), static_cast<int>(Text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(Control, dc);
  }
  return extent;
}

std::wstring RichEditText(HWND Box) {
  GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
  const LRESULT units = SendMessageW(Box, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
  if (units <= 0) return std::wstring();
  std::wstring text(static_cast<std::size_t>(units) + 1, L'\0');
  // The size is given in bytes and includes the terminator. Neither call asks for CRLF, so the
  // length and the copied text agree on a single CR per paragraph end.
  GETTEXTEX how{static_cast<DWORD>(text.size() * sizeof(wchar_t)), GT_DEFAULT, 1200, nullptr, nullptr};
  const LRESULT got =
      SendMessageW(Box, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&how), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

}  // namespace tolvane
