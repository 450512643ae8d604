// The one family of owners for Windows handles: each closes what it holds
// with the function its kind needs, exactly once.
//
//   UniqueHandle  kernel handles (process, thread, job, pipe end, file,
//                 snapshot); null and INVALID_HANDLE_VALUE both mean "none"
//   UniqueWindow  a window, destroyed on the thread that created it
//   UniqueFont, UniqueRegKey, UniqueFind, UniqueMenu, UniqueModule, UniqueIcon,
//   UniqueBitmap, UniqueAccel
#pragma once

#include <windows.h>

#include <utility>

namespace tolvane {

// Owns one handle and releases it with Traits::Close unless it is "none".
template <typename H, typename Traits>
class UniqueResource {
 public:
  UniqueResource() = default;
  explicit UniqueResource(H Handle) : handle_(Handle) {}
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;
  UniqueResource(UniqueResource&& Other) noexcept : handle_(Other.release()) {}
  UniqueResource& operator=(UniqueResource&& Other) noexcept {
    if (this != &Other) reset(Other.release());
    return *this;
  }
  ~UniqueResource() { reset(); }

  H get() const { return handle_; }
  explicit operator bool() const { return !Traits::IsNone(handle_); }
  H release() { return std::exchange(handle_, Traits::None()); }
  void reset(H Handle = Traits::None()) {
    H old = std::exchange(handle_, Handle);
    if (!Traits::IsNone(old)) Traits::Close(old);
  }
  // For out parameters: releases what is held and hands out the slot.
  H* put() {
    reset();
    return &handle_;
  }

 private:
  H handle_ = Traits::None();
};

namespace handle_traits {
template <typename H>
struct NullIsNone {
  static H None() { return nullptr; }
  static bool IsNone(H Handle) { return Handle == nullptr; }
};
struct Kernel {
  static HANDLE None() { return nullptr; }
  static bool IsNone(HANDLE Handle) { return Handle == nullptr || Handle == INVALID_HANDLE_VALUE; }
  static void Close(HANDLE Handle) { CloseHandle(Handle); }
};
struct Window : NullIsNone<HWND> {
  static void Close(HWND Handle) { DestroyWindow(Handle); }
};
struct Font : NullIsNone<HFONT> {
  static void Close(HFONT Handle) { DeleteObject(Handle); }
};
struct RegKey : NullIsNone<HKEY> {
  static void Close(HKEY Handle) { RegCloseKey(Handle); }
};
struct Find {
  static HANDLE None() { return INVALID_HANDLE_VALUE; }
  static bool IsNone(HANDLE Handle) { return Handle == INVALID_HANDLE_VALUE || Handle == nullptr; }
  static void Close(HANDLE Handle) { FindClose(Handle); }
};
struct Menu : NullIsNone<HMENU> {
  static void Close(HMENU Handle) { DestroyMenu(Handle); }
};
struct Module : NullIsNone<HMODULE> {
  static void Close(HMODULE Handle) { FreeLibrary(Handle); }
};
struct Icon : NullIsNone<HICON> {
  static void Close(HICON Handle) { DestroyIcon(Handle); }
};
struct Bitmap : NullIsNone<HBITMAP> {
  static void Close(HBITMAP Handle) { DeleteObject(Handle); }
};
struct Accel : NullIsNone<HACCEL> {
  static void Close(HACCEL Handle) { DestroyAcceleratorTable(Handle); }
};
}  // namespace handle_traits

using UniqueHandle = UniqueResource<HANDLE, handle_traits::Kernel>;
using UniqueWindow = UniqueResource<HWND, handle_traits::Window>;
using UniqueFont = UniqueResource<HFONT, handle_traits::Font>;
using UniqueRegKey = UniqueResource<HKEY, handle_traits::RegKey>;
using UniqueFind = UniqueResource<HANDLE, handle_traits::Find>;
using UniqueMenu = UniqueResource<HMENU, handle_traits::Menu>;
using UniqueModule = UniqueResource<HMODULE, handle_traits::Module>;
using UniqueIcon = UniqueResource<HICON, handle_traits::Icon>;
using UniqueBitmap = UniqueResource<HBITMAP, handle_traits::Bitmap>;
using UniqueAccel = UniqueResource<HACCEL, handle_traits::Accel>;

}  // namespace tolvane
