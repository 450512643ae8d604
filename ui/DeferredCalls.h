// DeferredCalls: work the window puts off until the pipe's tick has ended.
//
// A handler that runs inside a tick (from the tick's pass over pending
// messages, or from a pipe event) and opens a message box or a dialog would
// hold the tick for as long as the box is open: nothing is read, and the tool
// blocks once its output pipe is full. Such work is queued here instead; a
// timer of the window brings it back as soon as the thread's loop is idle
// (and the loop's next message outside a tick does, Form1::PreTranslateMessage),
// and the window runs it there, outside any tick, so the box's own loop
// drives the pipe's ticks while it is open.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>

namespace tolvane {

class DeferredCalls {
 public:
  // TimerId: a timer id of the window's own, used for nothing else.
  explicit DeferredCalls(UINT_PTR TimerId) : timerId_(TimerId) {}
  DeferredCalls(const DeferredCalls&) = delete;
  DeferredCalls& operator=(const DeferredCalls&) = delete;

  void Attach(HWND Window) { window_ = Window; }
  UINT_PTR TimerId() const { return timerId_; }

  // Queues Call and arms the timer. The timer fires again until Run has run.
  void Add(std::function<void()> Call);
  bool Waiting() const { return !calls_.empty(); }
  // The window's WM_TIMER for TimerId, outside any tick: runs the calls
  // queued so far, in order, while the window lives; calls queued meanwhile
  // wait for the next round.
  void Run();
  // The window goes: nothing queued runs any more.
  void Clear();

 private:
  HWND window_ = nullptr;
  UINT_PTR timerId_;
  std::deque<std::function<void()>> calls_;
};

}  // namespace tolvane
