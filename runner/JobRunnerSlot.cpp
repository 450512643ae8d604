// JobRunner's slots: a pipe's events for the job it runs, and the system's
// notice of its tool's end.
#include "runner/JobRunner.h"

#include "base/Base.h"
#include "core/jobs/JobRules.h"
#include "runner/RunnerShared.h"

namespace tolvane {

// The pipes' events, each for the job of its slot.

void JobRunner::Slot::DataArrival(int32_t /*CharsTotal*/) { Runner.TakeOutput(*this); }

void JobRunner::Slot::WatchEnd(HWND Window) {
  StopWatchingEnd();
  Process.reset(OpenProcess(SYNCHRONIZE, FALSE, Pipe ? Pipe->ChildProcessId() : 0));
  if (!Process || !Job) return;  // the pipe's poll sees the end all the same
  Notice = std::make_unique<EndNotice>(EndNotice{Window, Job->Id});
  if (!RegisterWaitForSingleObject(&NoticeWait, Process.get(), &Slot::Ended, Notice.get(), INFINITE,
                                   WT_EXECUTEONLYONCE))
    NoticeWait = nullptr;
}

// Waits for a callback under way (it only posts), so Notice outlives it.
void JobRunner::Slot::StopWatchingEnd() {
  if (NoticeWait) UnregisterWaitEx(NoticeWait, INVALID_HANDLE_VALUE);
  NoticeWait = nullptr;
  Notice.reset();
  Process.reset();
}

void CALLBACK JobRunner::Slot::Ended(PVOID Context, BOOLEAN /*TimedOut*/) {
  const auto* notice = static_cast<const EndNotice*>(Context);
  PostMessageW(notice->Window, kChildEndedMessage, 0, static_cast<LPARAM>(notice->Id));
}

// The job's result: exit code 0 is "complete.", anything else "failed" with
// the code (the start-up run only tells the code, Job.h). A ChildFinished
// after the job has already ended (stopped, or ended by an error) only
// releases the child.
void JobRunner::Slot::ChildFinished() {
  Runner.TakeOutput(*this);  // before FinishChild, which empties the buffers
  const ShellPipe::ChildEnd end = Pipe ? Pipe->FinishChildEnd() : ShellPipe::ChildEnd{};
  if (Job) Runner.EndJob(*this, Runner.ChildEndOutcome(*this, end));
}

void JobRunner::Slot::Error(int32_t Number, const std::string& Source, bool& CancelDisplay) {
  CancelDisplay = true;
  // A tool that closed its input, or ended a moment before a write, takes
  // nothing more: what waits is dropped and the job goes on to its own end.
  if (Source == "ShellPipe.WriteData" && (Number == ERROR_NO_DATA || Number == ERROR_BROKEN_PIPE))
    return Runner.CloseInput(*this);
  Runner.EndBroken(*this, PipeErrorText(Number, Source));
}

// An exception that left the pipe's tick: its text in red, and the job ends.
void JobRunner::Slot::TickError(std::exception_ptr Error) {
  std::string text = "unknown error";
  try {
    std::rethrow_exception(Error);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  Runner.EndBroken(*this, text);
}

}  // namespace tolvane
