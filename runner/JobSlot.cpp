// JobSlot: a pipe's events for the job it runs, and the system's notice of
// its tool's end; JobSlots: the runner's slots.
#include "runner/JobSlot.h"

#include <exception>
#include <utility>

#include "base/Base.h"
#include "core/jobs/JobRules.h"
#include "runner/RunnerMessages.h"
#include "services/files/JobFiles.h"

namespace tolvane {

void JobSlot::TakeOutput() {
  if (!Pipe) return;
  const std::string bytes = Pipe->GetData();
  if (bytes.empty()) return;
  if (Job) Job->Sharing.Look(bytes);
  listener_.JobOutput(Job ? Job->Id : 0, bytes);
}

// Its exit code, an exit code that could not be read (no success), or the
// kill button's work.
JobOutcome JobSlot::EndOutcome(const ShellPipe::ChildEnd& End) {
  if (!End.Held) return Job::Exited(ShellPipe::NothingHeld, TimeOfDay());
  if (!End.CodeRead) return Job::CodeUnread(End.ReadError, TimeOfDay());
  if (!Job) return Job::Exited(End.ExitCode, TimeOfDay());
  if (End.ExitCode != 0) Job->Sharing.Code(static_cast<uint32_t>(End.ExitCode));
  if (Job->Job.KilledByButton()) return Job::Killed(End.ExitCode, TimeOfDay());
  // The start-up run's end is a report, not a failure (Job::EndedWith).
  return Job->Job.EndedWith(End.ExitCode, TimeOfDay());
}

std::string JobSlot::ReplaceQuestion() const {
  const PendingFile* output = Job ? Job->Output.get() : nullptr;
  if (output && output->Compare() == FileChange::Replaces && !IsReadOnlyFile(Widen(output->Target())))
    return Job->Job.Kind() == JobKind::Pack ? PackReplaceQuestion(output->Target(), Job->Scripts)
                                            : ReplaceTextQuestion(output->Target(), output->Source());
  if (UnpackStaging* staging = Job ? Job->Staging.get() : nullptr) {
    const UnpackStaging::Plan plan = staging->Scan();
    if (plan.Replaced > 0 && plan.ReadOnly.empty()) return UnpackReplaceQuestion(plan.Replaced);
  }
  return std::string();
}

void JobSlot::WatchEnd(HWND Window) {
  StopWatchingEnd();
  process_.reset(OpenProcess(SYNCHRONIZE, FALSE, Pipe ? Pipe->ChildProcessId() : 0));
  if (!process_ || !Job) return;  // the pipe's poll sees the end all the same
  notice_ = std::make_unique<EndNotice>(EndNotice{Window, Job->Id});
  if (!RegisterWaitForSingleObject(&noticeWait_, process_.get(), &JobSlot::Ended, notice_.get(), INFINITE,
                                   WT_EXECUTEONLYONCE))
    noticeWait_ = nullptr;
}

// Waits for a callback under way (it only posts), so the notice outlives it.
void JobSlot::StopWatchingEnd() {
  if (noticeWait_) UnregisterWaitEx(noticeWait_, INVALID_HANDLE_VALUE);
  noticeWait_ = nullptr;
  notice_.reset();
  process_.reset();
}

void CALLBACK JobSlot::Ended(PVOID Context, BOOLEAN /*TimedOut*/) {
  const auto* notice = static_cast<const EndNotice*>(Context);
  PostMessageW(notice->Window, kChildEndedMessage, 0, static_cast<LPARAM>(notice->Id));
}

// The pipe's events, each for the job of the slot.

void JobSlot::DataArrival(int32_t /*CharsTotal*/) { TakeOutput(); }

// The job's result: exit code 0 is "complete.", anything else "failed" with
// the code (the start-up run only tells the code, Job.h). A ChildFinished
// after the job has already ended (stopped, or ended by an error) only
// releases the child.
void JobSlot::ChildFinished() {
  TakeOutput();  // before FinishChild, which empties the buffers
  const ShellPipe::ChildEnd end = Pipe ? Pipe->FinishChildEnd() : ShellPipe::ChildEnd{};
  if (Job) runner_.EndJob(*this, EndOutcome(end));
}

void JobSlot::Error(int32_t Number, const std::string& Source, bool& CancelDisplay) {
  CancelDisplay = true;
  // A tool that closed its input, or ended a moment before a write, takes
  // nothing more: what waits is dropped and the job goes on to its own end.
  if (Source == "ShellPipe.WriteData" && (Number == ERROR_NO_DATA || Number == ERROR_BROKEN_PIPE))
    return runner_.CloseInput(*this);
  EndBroken(PipeErrorText(Number, Source));
}

// An exception that left the pipe's tick: its text in red, and the job ends.
void JobSlot::TickError(std::exception_ptr Error) {
  std::string text = "unknown error";
  try {
    std::rethrow_exception(Error);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  EndBroken(text);
}

// A pipe error or an exception of the tick: its text in red, and the job ends.
void JobSlot::EndBroken(const std::string& Text) {
  if (Pipe) Pipe->FinishChild();
  runner_.EndJob(*this, Job::Broken(Text));
}

// The slots.

bool JobSlots::Add() {
  auto slot = std::make_unique<JobSlot>(runner_, listener_);
  try {
    slot->Pipe = std::make_unique<ShellPipe>(static_cast<ShellPipeEvents*>(slot.get()));
  } catch (const std::exception&) {
    return false;
  }
  if (!slots_.empty()) slot->Pipe->PollInterval(slots_.front()->Pipe->PollInterval());
  slots_.push_back(std::move(slot));
  return true;
}

void JobSlots::Clear() {
  for (const auto& slot : slots_) {
    slot->Starting.reset();  // a start under way is waited for, and its tool ends
    slot->StopWatchingEnd();
    slot->Pipe.reset();  // each tool ends before its job's files go
  }
  slots_.clear();
}

JobSlot* JobSlots::Free() const {
  for (const auto& slot : slots_)
    if (slot->Free()) return slot.get();
  return nullptr;
}

JobSlot* JobSlots::Of(JobId Id) const {
  for (const auto& slot : slots_)
    if (slot->Job && slot->Job->Id == Id) return slot.get();
  return nullptr;
}

std::size_t JobSlots::Running() const {
  std::size_t running = 0;
  for (const auto& slot : slots_) running += slot->Free() ? 0 : 1;
  return running;
}

bool JobSlots::Ticking() const {
  for (const auto& slot : slots_)
    if (slot->Pipe->Ticking()) return true;
  return false;
}

void JobSlots::PollInterval(int32_t PollMs) {
  for (const auto& slot : slots_) slot->Pipe->PollInterval(PollMs);
}

}  // namespace tolvane
