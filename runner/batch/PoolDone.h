// PoolDone: the end of a piece of work on a thread of the system's pool,
// told to a window (a posted message) and waited for by its owner. A lock
// and condition of the process's own, not an event: each call on an event
// waits on the wineserver, which a batch's processes keep busy (an event
// made, waited on twice and closed cost the window's thread 0.67 ms a job,
// bench_batch 300, 15 at once).
#pragma once

#include <windows.h>

namespace tolvane {

class PoolDone {
 public:
  PoolDone(HWND Window, UINT Message, LPARAM Ticket) : window_(Window), message_(Message), ticket_(Ticket) {}
  PoolDone(const PoolDone&) = delete;
  PoolDone& operator=(const PoolDone&) = delete;

  LPARAM Ticket() const { return ticket_; }

  // The work is done: its owner may take it, and the window is told
  // (Message, WParam 0, LParam Ticket).
  void Tell() {
    AcquireSRWLockExclusive(&lock_);
    done_ = true;
    ReleaseSRWLockExclusive(&lock_);
    WakeAllConditionVariable(&finished_);
    PostMessageW(window_, message_, 0, ticket_);
  }

  // Another message of the work's, the same way.
  void Post(UINT Message) const { PostMessageW(window_, Message, 0, ticket_); }

  void Wait() {
    AcquireSRWLockExclusive(&lock_);
    while (!done_) SleepConditionVariableSRW(&finished_, &lock_, INFINITE, 0);
    ReleaseSRWLockExclusive(&lock_);
  }

 private:
  HWND window_;
  UINT message_;
  LPARAM ticket_;
  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE finished_ = CONDITION_VARIABLE_INIT;
  bool done_ = false;
};

}  // namespace tolvane
