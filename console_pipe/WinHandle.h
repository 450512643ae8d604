// Small owners of Win32 handles.
#pragma once

#include <windows.h>

#include <utility>

// Owns a kernel handle (process, thread, pipe end, job) and closes it. Null
// and INVALID_HANDLE_VALUE both count as "no handle".
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE Handle) : handle_(Handle) {}
    ~UniqueHandle() { reset(); }

    UniqueHandle(UniqueHandle&& Other) noexcept : handle_(Other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& Other) noexcept {
        if (this != &Other) reset(Other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

    // For out parameters: closes what is held and hands out the slot.
    HANDLE* put() {
        reset();
        return &handle_;
    }
    HANDLE release() { return std::exchange(handle_, nullptr); }
    void reset(HANDLE Handle = nullptr) {
        HANDLE old = std::exchange(handle_, Handle);
        if (old != nullptr && old != INVALID_HANDLE_VALUE) CloseHandle(old);
    }

private:
    HANDLE handle_ = nullptr;
};

// Owns a window and destroys it (on the thread that created it).
class UniqueWindow {
public:
    UniqueWindow() = default;
    explicit UniqueWindow(HWND Window) : window_(Window) {}
    ~UniqueWindow() { reset(); }
    UniqueWindow(const UniqueWindow&) = delete;
    UniqueWindow& operator=(const UniqueWindow&) = delete;

    HWND get() const { return window_; }
    void reset(HWND Window = nullptr) {
        HWND old = std::exchange(window_, Window);
        if (old != nullptr) DestroyWindow(old);
    }

private:
    HWND window_ = nullptr;
};
