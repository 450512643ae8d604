// A bare window holding every control of the layout table, of its kind but
// with no handler of the window's: a part under test is attached to it and
// wired to the test's recorders, and the test calls the part's handlers as
// the window's routing would.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include "base/Base.h"
#include "ui/parts/FormParts.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace formtest {

class BareForm {
 public:
  BareForm() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    SystemDll(L"riched20.dll");
    window_.reset(
        CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 600, 500, nullptr, nullptr, nullptr, nullptr));
    for (std::size_t i = 0; i < kFormLayoutCount; ++i) {
      const ControlEntry& entry = kFormLayout[i];
      const wchar_t* cls = L"STATIC";
      DWORD style = WS_CHILD;
      switch (entry.Kind) {
        case ControlKind::ListBox:
          cls = L"LISTBOX";
          style |= LBS_NOTIFY;
          break;
        case ControlKind::OptionButton:
          cls = L"BUTTON";
          style |= BS_RADIOBUTTON;
          break;
        case ControlKind::Button:
          cls = L"BUTTON";
          break;
        case ControlKind::TabStrip:
          cls = WC_TABCONTROLW;
          break;
        case ControlKind::TextBox:
          cls = L"EDIT";
          style |= ES_AUTOHSCROLL;
          break;
        case ControlKind::DropDownList:
          cls = WC_COMBOBOXW;
          style |= CBS_DROPDOWNLIST;
          break;
        case ControlKind::RichText:
          cls = RICHEDIT_CLASSW;
          style |= ES_MULTILINE | ES_READONLY;
          break;
        default:
          break;
      }
      HWND parent = entry.ParentId == ctl::Form ? window_.get() : Control(entry.ParentId);
      CreateWindowExW(0, cls, L"", style, 0, 0, 100, 20, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(entry.Id)), nullptr, nullptr);
    }
    SendMessageW(Control(ctl::qbOption), BM_SETCHECK, BST_CHECKED, 0);  // as the window starts
  }

  HWND Hwnd() const { return window_.get(); }
  HWND Control(int Id) const { return FormControl(window_.get(), Id); }

 private:
  UniqueWindow window_;
};

}  // namespace formtest

}  // namespace tolvane
