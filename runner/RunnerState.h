// RunnerState: what the runner's parts ask of the runner about the moment:
// whether a batch runs, whether a question may open, its window.
#pragma once

#include <windows.h>

namespace tolvane {

class RunnerState {
 public:
  // Whether a batch runs (also between two of its jobs).
  virtual bool InBatch() const = 0;
  // Whether a question may open now: no pipe tick runs, and no box of the
  // listener's own is open.
  virtual bool MayAsk() = 0;
  // The runner's message window, where what waits for the loop comes back;
  // Close destroys it (nullptr), and a later Open makes another.
  virtual HWND Window() const = 0;

 protected:
  ~RunnerState() = default;
};

}  // namespace tolvane
