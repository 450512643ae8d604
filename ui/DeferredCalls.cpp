#include "ui/DeferredCalls.h"

#include <utility>

namespace tolvane {

void DeferredCalls::Add(std::function<void()> Call) {
  calls_.push_back(std::move(Call));
  if (window_) SetTimer(window_, timerId_, USER_TIMER_MINIMUM, nullptr);
}

void DeferredCalls::Run() {
  // Stopped before the calls run: an Add made by one of them arms it anew, and stopping it later
  // would strand that call.
  if (window_) KillTimer(window_, timerId_);
  std::deque<std::function<void()>> due;
  due.swap(calls_);
  // A call may close the window (the close question's Yes).
  while (!due.empty() && window_ && IsWindow(window_)) {
    const std::function<void()> call = std::move(due.front());
    due.pop_front();
    call();
  }
}

void DeferredCalls::Clear() {
  if (window_) KillTimer(window_, timerId_);
  calls_.clear();
  // Also ends a Run still looping, dropping its remaining calls.
  window_ = nullptr;
}

}  // namespace tolvane
