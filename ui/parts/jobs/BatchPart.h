// BatchPart: Job > Decompile All Listed and Compile All Listed, one job for
// each listed script (BatchQueue.h), run by the runner (JobRunner.h) as a
// click on the page's button would run it after a pick of that file; Job >
// Stop (Esc), which ends this window's job or batch; and what the runner
// tells of a batch: its progress in the status bar, its summary and final
// status at its end, and its one question then. The file list is read again
// once, at the end.
//
// The job controls and the tool are the jobs part's (JobsPart.h); the parts
// the batch shows in are given as they are.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runner/JobRunner.h"
#include "ui/parts/jobs/JobsPart.h"

namespace tolvane {

class BatchPart {
 public:
  struct Wiring {
    // The file list: whether ctl::qbOption or ctl::txtOption is selected,
    // and its files as it shows them now, by their own names.
    std::function<bool(int OptionId)> OptionSelected;
    std::function<std::vector<std::string>()> ListedFiles;
    // The replace question's title: the window's caption.
    const char* Title = "";
  };

  BatchPart() = default;
  BatchPart(const BatchPart&) = delete;
  BatchPart& operator=(const BatchPart&) = delete;

  // Runner, Jobs and the parts outlive the part.
  void Attach(HWND Window, JobRunner& Runner, JobsPart& Jobs, JobsPart::Shown Parts, Wiring Wires);

  void OnDecompileAllClicked();
  void OnCompileAllClicked();
  void OnStopClicked();

  // What the runner tells of the batch (JobRunnerListener's calls).
  void BatchProgress(const BatchQueue& Batch);
  void BatchEnded(const BatchQueue& Batch, const std::string& Summary);
  ReplaceAnswer TextsReplaceAnswer(const TextsReplace& Ask);

 private:
  void StartBatch(BatchQueue::Kind What);

  HWND window_ = nullptr;
  JobRunner* runner_ = nullptr;
  JobsPart* jobs_ = nullptr;
  std::optional<JobsPart::Shown> shown_;
  Wiring wires_;
};

}  // namespace tolvane
