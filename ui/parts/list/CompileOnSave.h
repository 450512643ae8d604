// CompileOnSave: Job > Compile on Save. While it is on, a listed .txt that
// any program writes and closes is compiled as a click on Compile with its
// name would, behind a running job if there is one; the log's line says why
// ("<time> level1.txt saved: Compile level1.txt").
//
// It takes the current folder's changes from the file list's watch
// (FileListPart.h), keeps them by the settle rule (SaveSettler.h: 300 ms
// quiet, the writer's close, one compile per file, Tolvane's own writes
// dropped, and nothing a compile of its own may have written) and starts each
// compile from a timer of the window, never inside a pipe tick. Turning it off, another folder and the window's end forget
// what waits. The jobs part (JobsPart.h) owns the menu item, the status bar's mark
// and the setting; this owns the rule and when it runs.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "core/files/FileRules.h"
#include "runner/JobRunner.h"
#include "services/SystemServices.h"

namespace tolvane {

class CompileOnSave {
 public:
  struct Wiring {
    // Whether a job (or a batch) runs: a compile waits for its end.
    std::function<bool()> JobRunning;
    // Whether a pipe tick runs now: nothing starts inside it.
    std::function<bool()> InTick;
    // Compile File (its own name) as a click on Compile would; Cause for its red line.
    std::function<void(const std::string& File, const std::string& Cause)> Compile;
  };

  // TimerId: a timer id of the window's own, used for nothing else.
  explicit CompileOnSave(UINT_PTR TimerId) : timerId_(TimerId) {}
  CompileOnSave(const CompileOnSave&) = delete;
  CompileOnSave& operator=(const CompileOnSave&) = delete;

  void Attach(HWND Window, Wiring Wires);
  UINT_PTR TimerId() const { return timerId_; }

  bool On() const { return on_; }
  // Off: what waits is forgotten.
  void SetOn(bool On);

  // The file list's watch: a gather of the current folder's changes.
  void OnFolderChanged(const FolderReport& Report);
  // Another folder is current: nothing of the last one compiles.
  void OnFolderEntered();
  // The jobs, as the runner tells them: the file a job puts in place is
  // Tolvane's own write, and a job's end lets what waits run.
  void OnJobStarted(JobId Id, const JobStart& Start);
  void OnJobEnded(JobId Id);
  void OnBatchEnded();
  // The window's WM_TIMER for TimerId.
  void OnTimer();

 private:
  void Arm(bool AtOnce);

  HWND window_ = nullptr;
  Wiring wires_;
  UINT_PTR timerId_;
  bool on_ = false;
  SaveSettler settler_;
  std::map<JobId, std::string> writes_;  // the script each running job puts in place
  // The compile this started, while it runs: its tool's writes start nothing.
  bool starting_ = false;
  JobId compile_ = 0;
};

}  // namespace tolvane
