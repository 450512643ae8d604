#include "FormControls.h"

#include "Base.h"
#include "WindowLayout.h"

namespace tolvane {

HWND FormControl(HWND Form, int Id) {
  if (!Form) return nullptr;
  const ControlEntry* entry = FindControlEntry(Id);
  if (!entry) return nullptr;
  HWND parent = entry->ParentId == ctl::Form ? Form : FormControl(Form, entry->ParentId);
  return parent ? GetDlgItem(parent, Id) : nullptr;
}

std::string ControlText(HWND Control) {
  if (!Control) return {};
  const int length = GetWindowTextLengthW(Control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(Control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return Narrow(text);
}

void SetControlText(HWND Control, const std::string& Text) { SetWindowTextW(Control, Widen(Text).c_str()); }

}  // namespace tolvane
