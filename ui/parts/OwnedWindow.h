// Windows of a class of the program's own whose messages go to the object
// that made them: the object passes itself as CreateWindowExW's last
// argument, and Owner::OnMessage(Hwnd, Message, WParam, LParam) gets every
// message from WM_NCCREATE's on, WM_NCDESTROY last.
#pragma once

#include <windows.h>

namespace tolvane {

// Registers Class (for this module, with Proc) unless it is already.
inline void RegisterOwnedClass(const wchar_t* Class, WNDPROC Proc, HBRUSH Background = nullptr) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW known{};
  known.cbSize = sizeof known;
  if (GetClassInfoExW(instance, Class, &known)) return;
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = Proc;
  type.hInstance = instance;
  type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  type.hbrBackground = Background;
  type.lpszClassName = Class;
  RegisterClassExW(&type);
}

template <typename Owner>
LRESULT CALLBACK OwnedWindowProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_NCCREATE)
    SetWindowLongPtrW(Hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams));
  auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(Hwnd, GWLP_USERDATA));
  if (Message == WM_NCDESTROY) SetWindowLongPtrW(Hwnd, GWLP_USERDATA, 0);
  return owner ? owner->OnMessage(Hwnd, Message, WParam, LParam) : DefWindowProcW(Hwnd, Message, WParam, LParam);
}

}  // namespace tolvane
