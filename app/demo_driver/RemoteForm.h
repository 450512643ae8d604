// A Tolvane window of another process, driven as a user would drive it:
// for the demonstration run and for the tests that start the real program.
// Only messages that Windows carries across processes (WM_GETTEXT, list box
// and button messages) are used.
#pragma once

#include <windows.h>

#include <string>

namespace tolvane {

class RemoteForm {
 public:
  explicit RemoteForm(HWND Form) : form_(Form) {}
  HWND Hwnd() const { return form_; }

  // A control by its id, wherever it sits (pages included); null if none.
  HWND Control(int Id) const;
  // The log's text (WM_GETTEXT: GetWindowText would give another process's
  // control its caption only).
  std::string LogText() const;
  // How many jobs the log shows as complete (their red " complete." line).
  int CompleteJobs() const;
  bool WaitForComplete(int Count, int TimeoutMs) const;
  // Picks Name in the list as a click would; false when it is not listed.
  bool Pick(const char* Name) const;
  // Presses the job button Button and waits for the job's " complete.".
  bool RunJob(int Button, int TimeoutMs) const;

 private:
  HWND form_;
};

}  // namespace tolvane
