#include "ui/TableControls.h"

#include <commctrl.h>
#include <richedit.h>

#include "base/Base.h"

namespace tolvane {

const wchar_t kFormClass[] = L"TolvaneForm1";
const wchar_t kFrameClass[] = L"TolvaneFrame";

namespace {

// Items that fit into decompileOption's drop-down before it scrolls.
constexpr int kComboDropItems = 8;

}  // namespace

void RegisterFormClasses(HINSTANCE Instance, WNDPROC FormProc, WNDPROC FrameProc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FormProc;
  wc.hInstance = Instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DLIGHT + 1);
  wc.lpszClassName = kFormClass;
  wc.hIcon = LoadIconW(Instance, MAKEINTRESOURCEW(1));
  RegisterClassExW(&wc);  // fails harmlessly when already registered

  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = kFrameClass;
  wc.hIcon = nullptr;
  RegisterClassExW(&wc);
}

void LoadRichEdit() {
  // Loaded for the life of the process; the class stays registered. From
  // System32 only, never a riched20.dll lying in the scripts folder.
  SystemDll(L"riched20.dll");
}

PixelRect WindowRectOf(const ControlEntry& Entry, int Dpi, FormGrowth Grown) {
  PixelRect r = GrownRect(Entry, Dpi, Grown);
  if (Entry.Kind == ControlKind::DropDownList) r.Height *= kComboDropItems + 1;
  return r;
}

HWND CreateTableControl(const ControlEntry& Entry, HWND Parent, const PixelRect& Place) {
  const PixelRect& r = Place;
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  const wchar_t* cls = L"STATIC";
  DWORD style = child;
  DWORD exStyle = 0;
  switch (Entry.Kind) {
    case ControlKind::Label:
      style |= SS_LEFT | SS_NOPREFIX;
      break;
    case ControlKind::ListBox:
      cls = L"LISTBOX";
      style |= WS_TABSTOP | WS_GROUP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::OptionButton:
      // Not an automatic radio button: the window decides when an option
      // becomes selected, so a click on the selected one runs nothing.
      cls = L"BUTTON";
      style |= BS_RADIOBUTTON | (Entry.Id == ctl::qbOption ? WS_GROUP | WS_TABSTOP : 0);
      break;
    case ControlKind::Button:
      cls = L"BUTTON";
      // A job button is its page's default button (Enter in the page's fields).
      style |= (ctl::IsJobButton(Entry.Id) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | BS_MULTILINE | WS_TABSTOP | WS_GROUP;
      break;
    case ControlKind::TabStrip:
      cls = WC_TABCONTROLW;
      style |= WS_TABSTOP | WS_GROUP;
      break;
    case ControlKind::Frame:
      cls = kFrameClass;
      style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (Entry.Id == ctl::exePage ? WS_VISIBLE : 0);
      exStyle = WS_EX_CONTROLPARENT;
      break;
    case ControlKind::TextBox:
      cls = L"EDIT";
      style |= WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::DropDownList:
      cls = WC_COMBOBOXW;
      style |= WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST;
      break;
    case ControlKind::RichText:
      cls = RICHEDIT_CLASSW;
      // The selection shows also while the find box has the focus.
      style |=
          WS_TABSTOP | WS_GROUP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_SAVESEL | ES_NOHIDESEL;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::StatusBar:
      cls = STATUSCLASSNAMEW;
      style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
      break;
  }
  HWND hwnd =
      CreateWindowExW(exStyle, cls, Widen(Entry.Caption).c_str(), style, r.Left, r.Top, r.Width, r.Height, Parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(Entry.Id)), GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) return nullptr;
  if (Entry.Id == ctl::qbOption) SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
  if (Entry.Id == ctl::compileButton) EnableWindow(hwnd, FALSE);
  if (Entry.Id == ctl::filterField) SendMessageW(hwnd, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"Filter"));
  return hwnd;
}

void SetClosedComboHeight(HWND Combo, int Pixels) {
  // The box is its selection field plus a border; the field's height as
  // read back need not be the value that was set, so the border is measured.
  auto height = [Combo] {
    RECT rect;
    GetWindowRect(Combo, &rect);
    return static_cast<int>(rect.bottom - rect.top);
  };
  LRESULT field = SendMessageW(Combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  if (field == CB_ERR) return;
  for (int attempt = 0; attempt < 3 && height() != Pixels; ++attempt) {
    SendMessageW(Combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    const int border = height() - static_cast<int>(field);
    if (Pixels - border < 1) return;
    field = Pixels - border;
    SendMessageW(Combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
}

}  // namespace tolvane
