#pragma once
// The operating-system pieces the process killer uses, in one place.

#include <windows.h>
#include <tlhelp32.h>

#ifdef UNICODE
#error "The process killer reads the single-byte process entries; build without UNICODE."
#endif

namespace ProcessKill {

using ::CloseHandle;
using ::CreateToolhelp32Snapshot;
using ::GetCurrentProcessId;
using ::OpenProcess;
using ::Process32First;
using ::Process32Next;
using ::PROCESSENTRY32;
using ::TerminateProcess;

// Rights asked for when opening a process to end it (what older headers call
// PROCESS_ALL_ACCESS).
constexpr DWORD kOpenAccess = 0x1F0FFF;
constexpr UINT kKilledExitCode = 1;

// Owns one kernel handle. Both 0 and INVALID_HANDLE_VALUE mean "none": the
// snapshot call fails with the latter, OpenProcess with the former.
class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) noexcept : h_(h) {}
  ~Handle() { if (*this) CloseHandle(h_); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const noexcept { return h_; }
  explicit operator bool() const noexcept { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

}  // namespace ProcessKill
