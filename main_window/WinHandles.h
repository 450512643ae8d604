// Small owners for the window's GDI, menu, registry, search and module
// handles (kernel handles: UniqueHandle of the console pipe's WinHandle.h).
#pragma once

#include <windows.h>

#include <utility>

// Owns one handle and releases it with Traits::Close unless it is Traits::Invalid().
template <typename H, typename Traits>
class UniqueResource {
 public:
  UniqueResource() = default;
  explicit UniqueResource(H handle) : handle_(handle) {}
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;
  // The source is left at Invalid(), so its destructor closes nothing and the handle keeps a
  // single owner.
  UniqueResource(UniqueResource&& other) noexcept : handle_(other.release()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~UniqueResource() { reset(); }

  H get() const { return handle_; }
  // Gives up ownership without closing; from here on the caller has to close the handle.
  H release() { return std::exchange(handle_, Traits::Invalid()); }
  explicit operator bool() const { return handle_ != Traits::Invalid(); }
  // Closes the old handle before storing the new one. Passing the handle already held would close
  // it and then keep the closed value.
  void reset(H handle = Traits::Invalid()) {
    if (handle_ != Traits::Invalid()) Traits::Close(handle_);
    handle_ = handle;
  }

 private:
  H handle_ = Traits::Invalid();
};

struct FontTraits {
  static HFONT Invalid() { return nullptr; }
  static void Close(HFONT h) { DeleteObject(h); }
};
struct RegKeyTraits {
  static HKEY Invalid() { return nullptr; }
  static void Close(HKEY h) { RegCloseKey(h); }
};
struct FindTraits {
  // FindFirstFile reports failure with INVALID_HANDLE_VALUE, not null, so a null stored here would
  // count as owned and be passed to FindClose.
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { FindClose(h); }
};
struct MenuTraits {
  // Windows destroys a menu together with the window it is attached to, so an owner has to
  // release() the menu once it is attached.
  static HMENU Invalid() { return nullptr; }
  static void Close(HMENU h) { DestroyMenu(h); }
};
struct ModuleTraits {
  static HMODULE Invalid() { return nullptr; }
  static void Close(HMODULE h) { FreeLibrary(h); }
};

using UniqueFont = UniqueResource<HFONT, FontTraits>;
using UniqueRegKey = UniqueResource<HKEY, RegKeyTraits>;
using UniqueFind = UniqueResource<HANDLE, FindTraits>;
using UniqueMenu = UniqueResource<HMENU, MenuTraits>;
using UniqueModule = UniqueResource<HMODULE, ModuleTraits>;
