#include "ui/parts/jobs/BatchPart.h"

#include <utility>

#include "core/jobs/JobRules.h"
#include "ui/layout/WindowLayout.h"
#include "ui/parts/diff/ReplaceDialog.h"
#include "ui/parts/FormControls.h"
#include "ui/parts/list/CompileOnSave.h"
#include "ui/parts/log/LogPanel.h"
#include "ui/parts/problems/ProblemsPart.h"
#include "ui/parts/StatusBarPart.h"

namespace tolvane {

void BatchPart::Attach(HWND Window, JobRunner& Runner, JobsPart& Jobs, JobsPart::Shown Parts, Wiring Wires) {
  window_ = Window;
  runner_ = &Runner;
  jobs_ = &Jobs;
  shown_.emplace(Parts);
  wires_ = std::move(Wires);
}

void BatchPart::OnDecompileAllClicked() { StartBatch(BatchQueue::Kind::DecompileAll); }
void BatchPart::OnCompileAllClicked() { StartBatch(BatchQueue::Kind::CompileAll); }

// Job > Stop (Esc): this window's job and everything it started end at once
// (the pipe's job object), and nothing else; a batch ends with it.
void BatchPart::OnStopClicked() { runner_->Stop(); }

// The files are the list's as it is now, by their own names; the jobs take
// the tool and the options as the fields hold them now.
void BatchPart::StartBatch(BatchQueue::Kind What) {
  const bool decompile = What == BatchQueue::Kind::DecompileAll;
  if (runner_->Busy() || !wires_.OptionSelected(decompile ? ctl::qbOption : ctl::txtOption)) return;
  const std::string tool = jobs_->ToolText();
  if (!runner_->StartBatch(What, wires_.ListedFiles(), tool, ControlText(FormControl(window_, ctl::decompileOption))))
    return;
  if (decompile) jobs_->SaveTool(tool);  // as a click does
  if (!runner_->InBatch()) return;       // it may have ended already, every name refused
  jobs_->DisableForJob();
  shown_->Status.ShowPending();
}

// A job of the batch has started.
void BatchPart::BatchProgress(const BatchQueue& Batch) { shown_->Status.SetTextSoon(Batch.StatusText()); }

// The summary in red, the final status (" Failed: 12 errors in 5 files."
// when the jobs' output named places in files), and the controls and the
// list back.
void BatchPart::BatchEnded(const BatchQueue& Batch, const std::string& Summary) {
  jobs_->EnableAfterJob();
  shown_->Log.Message(Summary);
  // The errors are counted once the last blocks have joined the log (they
  // join in steps): the status then, unless a job has started meanwhile.
  shown_->Log.WhenJoined([this, status = Batch.FinalStatusText()] {
    const std::string problems = shown_->Problems.BatchEnded();
    shown_->Status.SetText(status == kFailedStatus && !problems.empty() ? problems : status);
  });
  shown_->Saves.OnBatchEnded();
}

// The batch's one question at its end (JobRunner::AskBatchEnd): one answer
// for every text that differs; its differences list them.
ReplaceAnswer BatchPart::TextsReplaceAnswer(const TextsReplace& Ask) {
  std::vector<DiffFiles> files;
  for (const TextReplace& text : Ask.Texts)
    files.push_back({text.Existing, text.Decompiled, text.ExistingName, text.SourceName});
  return JobsPart::AnswerOf(ReplaceDialog::AskForAll(window_, wires_.Title, Ask.Question, files));
}

}  // namespace tolvane
