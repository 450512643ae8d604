// BatchRun: a batch, its jobs one or several at once.
//
// Each listed file runs exactly the job a click on the page's button would
// run after a pick of that file, with the texts a pick puts in the name
// fields, so the name rules, the refusals and a Decompile's temporary output
// apply alike; a refused name is told in the log and counts as failed. When a
// job has been reported finished the next one is posted at once rather than
// waiting for a timer.
#include "runner/batch/BatchRun.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "base/Base.h"
#include "core/batch/BatchRules.h"
#include "core/jobs/JobRules.h"
#include "runner/RunnerMessages.h"
#include "services/files/JobFiles.h"

namespace tolvane {

namespace {

// The name fields as a pick of File fills them (the window's FillNameFields):
// the script's, and the one that names the file the job writes (txtNameField for a
// Decompile; a Compile's tool names its output after the script, compileNameField).
struct PickedFields {
  std::string Script;
  std::string Output;
};
PickedFields FieldsFor(BatchQueue::Kind What, const std::string& File) {
  if (What == BatchQueue::Kind::CompileAll) {
    const std::string text = FieldTextFrom(File, ".txt", ".txt");
    return {text, text};
  }
  return {FieldTextFrom(File, ".qb", ".qb"), FieldTextFrom(File, ".qb", ".txt")};
}

}  // namespace

unsigned BatchRun::PerProcessor() {
  SYSTEM_INFO system{};
  GetNativeSystemInfo(&system);
  return std::clamp<unsigned>(system.dwNumberOfProcessors, 1, kMostAtOnce);
}

bool BatchRun::Start(BatchQueue::Kind What, std::vector<std::string> Files, const std::string& Tool,
                     const std::string& Options) {
  if (runner_.Busy() || Files.empty()) return false;
  if (NamesNoProgram(Tool)) {
    listener_.JobRefused(kNoToolRefusal);
    return false;
  }
  // A Compile All asks before it begins, counted by the very file each job
  // will replace (Job.h; a device name, which the system reports as
  // existing, is refused by its job). A Decompile All asks at its end, for
  // only the texts that differ (AskEnd): after a Stop the question
  // before named 185 files that all came out identical.
  const bool decompile = What == BatchQueue::Kind::DecompileAll;
  const JobKind kind = decompile ? JobKind::Decompile : JobKind::Compile;
  // A tool that came with the folder is asked for once, before the jobs (each
  // of which checks its bytes again); one not found is told by each job.
  const toolnames::FoundTool tool = toolnames::FindTool(toolnames::ToolPathText(Tool));
  if (tool.Place == toolnames::ToolPlace::CurrentFolder && !tools_.FolderToolAllowed(tool.Path, kind)) return false;
  if (!decompile) {
    std::size_t existing = 0;
    for (const std::string& file : Files) {
      const PickedFields fields = FieldsFor(What, file);
      const std::string replaced = ReplacedFile(kind, fields.Output);
      if (!IsDeviceName(fields.Script) && !IsDeviceName(fields.Output) && PathExists(replaced)) ++existing;
    }
    if (existing > 0 && !listener_.ReplaceAllowed(0, BatchQueue::ReplaceQuestion(What, existing))) return false;
  }
  if (runner_.Busy()) return false;  // something started while a question showed
  waitingTexts_.clear();

  // A slot for each job that may run at once (fewer when no more pipes can be made).
  const std::size_t wanted = std::min<std::size_t>(atOnce_ == 0 ? PerProcessor() : atOnce_, Files.size());
  while (slots_.Size() < wanted && slots_.Add()) {
  }
  queue_.emplace(What, std::move(Files), std::min(wanted, slots_.Size()));
  tools_.BatchBegins();
  job_ = JobRequest{kind, Tool, std::string(), std::string(), Options};
  // Each pipe polls on the window's thread: with N at once, each polls N
  // times less often, so the thread ticks as often as for one (8 pipes at
  // 40 ms kept a click waiting 4.6 s on median in bench_batch; a job's end
  // then waits longer, while the others run on).
  if (!slots_.Empty()) {
    pollBefore_ = slots_.First().Pipe->PollInterval();
    slots_.PollInterval(std::min<int32_t>(kBatchPollMs * static_cast<int32_t>(queue_->AtOnce()), pollBefore_));
  }
  Run();
  return true;
}

// Starts the jobs of the batch's next files while a slot is free (their
// tools start on the pool's threads, JobRunner::Launch); a file whose job is
// refused counts as failed and the one after it is tried, and so does one
// whose tool could not be started (JobRunner::ChildStarted).
void BatchRun::Run() {
  while (queue_ && queue_->MayBegin()) {
    JobSlot* slot = slots_.Free();
    if (!slot) break;
    const PickedFields fields = FieldsFor(queue_->What(), queue_->Current());
    JobRequest request = job_;
    request.Script = fields.Script;
    request.Output = fields.Output;
    const std::size_t position = queue_->Begin();
    refusals_.SharingMet(false);
    if (runner_.StartJob(request, *slot) != 0) {
      slot->Starting->Position = position;
      continue;
    }
    if (queue_) queue_->Finish(position, false, refusals_.SharingMet());
  }
  if (!queue_) return;
  if (queue_->Done() || slots_.Running() == 0)
    End();
  else
    listener_.BatchProgress(*queue_);
}

// A job of the batch has been told: the next one is posted, or the batch
// ends with the last job running. A stopped batch takes no result
// (BatchQueue::Finish).
void BatchRun::JobEnded(std::size_t Position, bool Succeeded, bool Sharing) {
  queue_->Finish(Position, Succeeded, Sharing);
  if (queue_->Done()) {
    if (slots_.Running() == 0) End();
  } else {
    PostMessageW(state_.Window(), kRunBatchMessage, 0, 0);
  }
}

// A succeeded job's text that differs from the user's NAME.txt: it waits,
// as its temporary file, for the question at the batch's end.
bool BatchRun::HoldUntilEnd(std::unique_ptr<PendingFile>& Output, std::size_t Position) {
  if (!queue_ || !Output || !BatchQueue::TextWaits(queue_->What(), true, IsReadOnlyFile(Widen(Output->Target()))))
    return false;
  waitingTexts_.push_back({std::move(Output), Position});
  return true;
}

// kAskBatchEndMessage: the one question for the texts that wait, from the
// loop, never inside a tick or over a box of the listener's (as
// JobRunner::AskReplace), with the files, in the list's order, that its
// differences go through. Yes puts each in place (the old one to the
// Recycle Bin); No keeps every NAME.txt byte for byte and removes the
// temporaries; Keep Mine and Save puts each beside its NAME.txt, as a
// single job's does. Then the batch ends.
void BatchRun::AskEnd() {
  KillTimer(state_.Window(), kAskBatchEndTimer);
  if (!queue_ || waitingTexts_.empty() || askingEnd_) return;
  if (!state_.MayAsk()) {
    SetTimer(state_.Window(), kAskBatchEndTimer, kAskReplaceRetryMs, nullptr);
    return;
  }
  // Jobs that ran at once ended in any order.
  std::sort(waitingTexts_.begin(), waitingTexts_.end(),
            [](const WaitingText& A, const WaitingText& B) { return A.Position < B.Position; });
  TextsReplace ask{BatchQueue::DifferingTextsQuestion(waitingTexts_.size()), {}};
  for (const WaitingText& text : waitingTexts_) {
    const PendingFile& file = *text.Text;
    ask.Texts.push_back({std::string(), file.FullTarget(), file.FullTemporary(), file.Target(), file.Source(),
                         DecompiledCopyName(file.Target())});
  }
  askingEnd_ = true;
  const ReplaceAnswer answer = listener_.TextsReplaceAnswer(ask);
  askingEnd_ = false;
  if (!queue_) return;  // closed meanwhile
  std::vector<WaitingText> texts = std::move(waitingTexts_);
  waitingTexts_.clear();
  if (answer == ReplaceAnswer::Keep) {
    listener_.RunnerLine(BatchQueue::TextsKeptLine(TimeOfDay(), texts.size()), std::string());
    texts.clear();  // each temporary goes with its owner
  }
  const bool beside = answer == ReplaceAnswer::KeepAndSave;
  std::size_t saved = 0;
  for (WaitingText& text : texts) {
    const std::string written = beside ? DecompiledCopyName(text.Text->Target()) : text.Text->Target();
    const uint32_t error = beside ? text.Text->CommitAs(written) : text.Text->Commit();
    if (error == 0) {
      ++saved;
      continue;
    }
    queue_->FailAfter(text.Position);
    const JobOutcome failed = error == ERROR_FILE_READ_ONLY
                                  ? Job::ReadOnly(written, TimeOfDay())
                                  : Job::NotReplaced(written, SystemErrorSentence(error), TimeOfDay());
    listener_.RunnerLine(failed.Line, std::string());
  }
  if (beside && saved > 0) listener_.RunnerLine(BatchQueue::TextsSavedLine(TimeOfDay(), saved), std::string());
  End();
}

// The batch is over, once the texts that wait have been asked for (a
// stopped batch removes them: Stop keeps the user's texts as they were).
void BatchRun::End() {
  if (!queue_ || askingEnd_) return;
  if (!waitingTexts_.empty()) {
    if (!queue_->Stopped()) {
      PostMessageW(state_.Window(), kAskBatchEndMessage, 0, 0);
      return;
    }
    waitingTexts_.clear();
  }
  const BatchQueue done = std::move(*queue_);
  queue_.reset();
  if (pollBefore_ > 0) slots_.PollInterval(pollBefore_);
  listener_.BatchEnded(done, done.SummaryText(TimeOfDay()));
}

void BatchRun::Close() {
  queue_.reset();
  waitingTexts_.clear();  // their temporaries go; the user's texts stay
}

}  // namespace tolvane
