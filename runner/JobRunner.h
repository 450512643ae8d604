// JobRunner: runs the script tool's jobs apart from any window. It owns the
// console pipe, the running job, a Decompile's pending NAME.txt, an Unpack's
// staging folder, a finished job's outcome held while its question waits,
// and a batch; it tells a listener (the window) what happened.
//
// One way to run a job, alone or in a batch: Start for a job of the name
// fields, StartBatch for one job of each listed file. The job rules live
// here: the name checks and refusals, finding the tool (ToolLookup.h) and
// asking before one that came with the folder runs (ToolTrust.h), the
// temporary file and folder, the red lines of a job's start and end, and that
// a job's files take the place of the user's only on success. Each job gets
// an id (1, 2, ... in the order jobs start) that the listener's calls name.
//
// A single job runs alone. A batch runs up to JobsAtOnce() of its jobs side
// by side, each on a console pipe of its own (a slot), each under every rule
// of a single job; the first slot is the one single jobs use. Jobs that run
// beside others say so at their start (JobStart::Apart): their output is best
// kept apart until they end.
//
// A batch's jobs start their tools on threads of their own
// (BackgroundLaunch): from the start until the tool runs (or could not be
// started) the slot is taken and counts as running, and the job is told as
// started only once its tool runs.
//
// A job's end is seen inside a pipe tick, which runs inside whatever loop
// dispatched it (a menu's, a box's). Whatever must wait for the user (the
// question before a job's files replace the user's, the next job of a batch)
// comes back from the runner's own message window instead, once the tick has
// ended: a question is never asked inside a tick, nor while a box of the
// listener's own is open (MayInterrupt). Until it is answered the job counts
// as running, so nothing else starts meanwhile.
//
// Its parts, each a type of its own that JobRunner composes: the slots and
// their pipes' events (JobSlot.h), the batch (BatchRun.h), each kind of job's start rules
// (JobStarts.h; PackStart.h, ContentsStart.h), the tool's look-up and trust
// (ToolFinder.h), the words of a job that does not run (JobRefusals.h) and
// the running tools' input (ToolInput.h).
//
// Everything runs on the thread that calls Open, whose message loop drives
// the pipe and the runner's window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/batch/BatchRules.h"
#include "core/jobs/JobRules.h"
#include "pipe/ShellPipe.h"
#include "runner/batch/BatchRun.h"
#include "runner/starts/JobPlan.h"
#include "runner/starts/JobRefusals.h"
#include "runner/JobRunnerListener.h"
#include "runner/JobSlot.h"
#include "runner/starts/JobStarts.h"
#include "runner/RunnerState.h"
#include "runner/starts/ToolFinder.h"
#include "runner/ToolInput.h"
#include "services/SystemServices.h"
#include "services/files/JobFiles.h"

namespace tolvane {

class JobRunner : private JobSlot::Owner, private BatchRun::Owner, private RunnerState {
 public:
  // The most jobs of a batch that run at once when one per processor is
  // asked for (BatchRun.h).
  static constexpr unsigned kMostAtOnce = BatchRun::kMostAtOnce;
  // One per processor, at most kMostAtOnce.
  static unsigned PerProcessor() { return BatchRun::PerProcessor(); }

  explicit JobRunner(JobRunnerListener& Listener);
  ~JobRunner();
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;

  // Where the user's trust in the tools that came with a folder is kept
  // (ToolTrust.h). Without it every such tool is asked for at every job, and
  // nothing is kept.
  void KeepTrustIn(const SettingsStore& Store, const std::string& AppName) { tools_.KeepTrustIn(Store, AppName); }

  // Makes the pipe and the runner's window; false when they cannot be made.
  bool Open();
  // Teardown: a running child gets its grace time, then its job ends with
  // everything it started; a Decompile's temporary file and an Unpack's
  // folder go, the user's files stay as they were. Nothing more is told.
  void Close();

  // Starts a job, or tells why it does not run (JobRefused, RunnerLine);
  // start-up's run with an empty tool runs nothing and says nothing. The id
  // of the started job, 0 when none started (or one runs).
  JobId Start(const JobRequest& Request);
  // A batch of What over Files (the list's own file names), each job asked
  // as a pick of the file fills the name fields, with Tool and Options; the
  // files that would be replaced are counted and asked for once (from the
  // caller: not inside a tick). False when it did not begin.
  bool StartBatch(BatchQueue::Kind What, std::vector<std::string> Files, const std::string& Tool,
                  const std::string& Options) {
    return batch_.Start(What, std::move(Files), Tool, Options);
  }
  // Job > Stop: every running job and everything each started end at once,
  // and nothing else; a batch ends with them.
  void Stop();

  // The running tool's standard input, as a console gives it. The writes
  // never wait for the tool: what it has not taken yet waits in the pipe's
  // queue, however much that is. Each names its job, and does nothing (false)
  // unless Id's tool runs and its input is open.
  // Line and a line end (CR LF, as a console sends Enter) for the tool.
  bool SendInput(JobId Id, const std::string& Line) { return input_.Send(Id, Line); }
  // The end of the input (Ctrl+Z at a console): the tool reads end of file
  // once it has taken what was sent before; JobInputEnded tells when.
  bool EndInput(JobId Id) { return input_.End(Id); }
  // Whether SendInput and EndInput would do something now.
  bool TakesInput(JobId Id) { return input_.Takes(Id); }
  // Bytes sent to job Id's tool that it has not taken yet.
  std::size_t InputWaiting(JobId Id) const { return input_.Waiting(Id); }
  // What job Id works on, as its red lines name it ("level1"); empty for none.
  std::string NameOf(JobId Id) const;

  // How many jobs of a batch may run at once; 0: one per processor. Taken
  // by the next batch.
  void JobsAtOnce(unsigned Count) { batch_.AtOnce(Count); }
  unsigned JobsAtOnce() const { return batch_.AtOnce(); }

  // Whether a job runs, or a batch does (also between two of its jobs).
  bool Busy() const override { return Running() > 0 || batch_.Runs(); }
  // How many jobs run now.
  std::size_t Running() const { return slots_.Running(); }
  bool InBatch() const override { return batch_.Runs(); }
  // What runs, as the close question names it; empty for none or start-up.
  std::string RunningText() const;
  // The job whose tool is the process ProcessId, 0 when none; the kill
  // button marks the jobs whose tools it ended (their end then says so).
  JobId JobOfProcess(std::uint32_t ProcessId) const;
  void MarkKilledByButton(JobId Id);

  // Whether a pipe tick runs now (the listener keeps its boxes out of it).
  bool Ticking() const { return slots_.Ticking(); }
  // The first slot's pipe, the one single jobs run on, and its events as the
  // pipe raises them (tests reach them here).
  ShellPipe* Pipe();
  ShellPipeEvents& PipeEvents();

 private:
  // StartJob's answer for a batch job whose tool is being started.
  static constexpr JobId kStartingJob = ~JobId{0};

  // RunnerState, for the runner's parts.
  bool MayAsk() override { return !Ticking() && listener_.MayInterrupt(); }
  HWND Window() const override { return window_; }

  // BatchRun::Owner, for the batch's jobs (Busy too).
  JobId StartJob(const JobRequest& Request, JobSlot& Into) override;

  JobId Launch(JobSlot& Into, const JobRequest& Request, JobPlan Plan);
  // EndTicket: the start's, when its thread watches for the tool's end.
  JobId Launched(JobSlot& Into, int32_t Result, JobSlot::Launching Job, LPARAM EndTicket = 0);
  void OutputRefused(JobKind Kind, const BackgroundLaunch::MadeOutput& Output);
  void OutputPlaced(LPARAM Ticket);
  void FinishClose(JobSlot& Of, const JobOutcome& Told);
  void ChildStarted(LPARAM Ticket);
  void CancelStart(JobSlot& Of);

  // JobSlot::Owner: the slots' events.
  void EndJob(JobSlot& Of, const JobOutcome& Outcome) override;
  void CloseInput(JobSlot& Of) override { input_.Close(Of); }
  void AskReplace();
  void CloseJob(JobSlot& Of, JobOutcome Told, ReplaceAnswer Answer);
  // Placed: what the pool's thread found and did with the job's text.
  JobOutcome PutOutputInPlace(JobSlot::Active& Job, const JobOutcome& Told, ReplaceAnswer Answer,
                              BackgroundCommit::Placed* Placed = nullptr);
  static void RecycleOld(PendingFile& Old);

  LRESULT WindowProc(UINT Message, WPARAM WParam, LPARAM LParam);
  static LRESULT CALLBACK StaticWindowProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam);

  JobRunnerListener& listener_;
  HWND window_ = nullptr;  // message-only: what waits for the tick's end comes back here
  JobSlots slots_;
  JobRefusals refusals_;
  ToolFinder tools_;
  JobStarts starts_;
  ToolInput input_;
  JobId lastId_ = 0;
  LPARAM lastStart_ = 0;  // the tickets of the batch jobs' starts
  LPARAM lastPlace_ = 0;  // and of their texts' commits
  BatchRun batch_;
};

}  // namespace tolvane
