// How long the window keeps a user's click waiting. A thread posts a click on
// a button every PeriodMs; the window's WM_COMMAND for that button, seen
// through a subclass of the window, is its answer. Posted messages are
// handled in order, so the n-th answer belongs to the n-th click.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/BenchClock.h"
#include "ui/Form1.h"
#include "bench/ui/FormLoop.h"

namespace tolvane {

class ClickProbe {
 public:
  ClickProbe(HWND Window, HWND Button, DWORD PeriodMs = 100)
      : window_(Window), button_(Button), id_(GetDlgCtrlID(Button)) {
    SetWindowSubclass(window_, &Proc, 1, reinterpret_cast<DWORD_PTR>(this));
    clicker_ = std::thread([this, PeriodMs] {
      while (!stop_) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          posted_.push_back(Now());
        }
        PostMessageA(button_, BM_CLICK, 0, 0);
        Sleep(PeriodMs);
      }
    });
  }
  ~ClickProbe() {
    Stop();
    RemoveWindowSubclass(window_, &Proc, 1);
  }
  ClickProbe(const ClickProbe&) = delete;
  ClickProbe& operator=(const ClickProbe&) = delete;

  // Posts no more clicks, then runs Form's loop until the window has answered
  // each one posted (10 s at most).
  void Finish(Form1* Form) {
    Stop();
    const double deadline = Now() + 10;
    Loop(Form, [&] {
      std::lock_guard<std::mutex> lock(mutex_);
      return answered_.size() >= posted_.size() || Now() > deadline;
    });
  }

  // The waits of the answered clicks in milliseconds, in order.
  std::vector<double> WaitsMs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<double> waits;
    for (std::size_t i = 0; i < answered_.size() && i < posted_.size(); ++i)
      waits.push_back((answered_[i] - posted_[i]) * 1000);
    return waits;
  }

  std::size_t Unanswered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return posted_.size() - std::min(posted_.size(), answered_.size());
  }

 private:
  void Stop() {
    stop_ = true;
    if (clicker_.joinable()) clicker_.join();
  }

  static LRESULT CALLBACK Proc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR Self) {
    auto* probe = reinterpret_cast<ClickProbe*>(Self);
    if (Message == WM_COMMAND && LOWORD(WParam) == probe->id_ && HIWORD(WParam) == BN_CLICKED) {
      std::lock_guard<std::mutex> lock(probe->mutex_);
      probe->answered_.push_back(Now());
    }
    return DefSubclassProc(Hwnd, Message, WParam, LParam);
  }

  HWND window_, button_;
  int id_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<double> posted_, answered_;
  std::thread clicker_;
};

}  // namespace tolvane
