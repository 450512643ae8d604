// JobSlot: a console pipe and the job it runs, or the batch job whose tool
// is being started on a thread of the pool (BackgroundLaunch); the pipe's
// events are that job's. JobSlots: the runner's slots, the first made by
// Open (the one single jobs use), more by a batch, each job side by side on
// one of its own.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/batch/BatchRules.h"
#include "core/jobs/JobRules.h"
#include "pipe/ShellPipe.h"
#include "runner/batch/BackgroundCommit.h"
#include "runner/batch/BackgroundLaunch.h"
#include "runner/JobRunnerListener.h"
#include "services/files/JobFiles.h"

namespace tolvane {

class JobSlot : public ShellPipeEvents {
 public:
  // The job that runs on the slot.
  struct Active {
    JobId Id;
    Job Job;
    std::unique_ptr<PendingFile> Output;     // a Decompile's NAME.txt in the making
    std::unique_ptr<UnpackStaging> Staging;  // an Unpack's folder
    std::optional<JobOutcome> Held;          // its end, while its question waits
    std::size_t Position = 0;                // its place in the batch
    SharingWatch Sharing;                    // whether it failed for a file another process held
    bool InputEnding = false;                // EndInput asked: the input closes once what waits is taken
    bool InputEnded = false;
    std::unique_ptr<PendingFile> Aside;  // a Pack's list file, a Compile's old NAME.qb
    std::size_t Scripts = 0;             // how many scripts a Pack packs
    LPARAM EndTicket = 0;                // its start's, whose thread tells its tool's end
    // A batch Decompile's text on its way to its place: the job's end is
    // told once it is back (JobRunner::OutputPlaced).
    std::unique_ptr<BackgroundCommit> Placing;
    JobOutcome Placed;  // that end, meanwhile
  };
  // A job whose tool is about to start: what its start needs once the tool
  // runs, and a batch job's start under way on a thread of its own.
  struct Launching {
    JobKind Kind = JobKind::Startup;
    JobRequest Request;
    std::string CommandLine;
    std::unique_ptr<PendingFile> Output;
    std::unique_ptr<UnpackStaging> Staging;
    std::string Name;
    std::size_t Position = 0;                 // its place in the batch
    std::unique_ptr<PendingFile> Aside;       // a Pack's list file, a Compile's old NAME.qb
    std::size_t Scripts = 0;                  // how many scripts a Pack packs
    std::unique_ptr<BackgroundLaunch> Start;  // declared last: the start ends before the job's files go
  };
  // What the slot's events hand to the runner.
  class Owner {
   public:
    // The job's end as a tick found it; with no job running (an error after
    // the job's end) only its red line.
    virtual void EndJob(JobSlot& Of, const JobOutcome& Outcome) = 0;
    // The tool takes no more input (it closed it, or ended a moment before a write).
    virtual void CloseInput(JobSlot& Of) = 0;

   protected:
    ~Owner() = default;
  };

  JobSlot(Owner& Runner, JobRunnerListener& Listener) : runner_(Runner), listener_(Listener) {}
  ~JobSlot() override { StopWatchingEnd(); }
  JobSlot(const JobSlot&) = delete;
  JobSlot& operator=(const JobSlot&) = delete;

  // Neither a job runs nor a start is under way.
  bool Free() const { return !Job && !Starting; }
  // What the tool has written, to the listener as its job's output (Id 0
  // after the job's end).
  void TakeOutput();
  // How the job's tool ended, as FinishChild found it.
  JobOutcome EndOutcome(const ShellPipe::ChildEnd& End);
  // The question the job's files call for; empty when they change nothing
  // the user has, or will be refused anyway (a read-only target).
  std::string ReplaceQuestion() const;

  // The system tells the end of the job's tool at once (a wait of the
  // thread pool posts kChildEndedMessage to Window), so the job need not
  // wait for its pipe's next poll.
  void WatchEnd(HWND Window);
  void StopWatchingEnd();

  std::optional<Active> Job;
  std::optional<Launching> Starting;  // a batch job whose tool is being started

 private:
  struct EndNotice {
    HWND Window;
    JobId Id;
  };
  static void CALLBACK Ended(PVOID Context, BOOLEAN TimedOut);
  void EndBroken(const std::string& Text);

  void DataArrival(int32_t CharsTotal) override;
  void Error(int32_t Number, const std::string& Source, bool& CancelDisplay) override;
  void ChildFinished() override;
  void TickError(std::exception_ptr Error) override;
  bool FilterMessage(MSG& Msg) override { return listener_.FilterMessage(Msg); }
  bool MayPumpPending() override { return listener_.MayInterrupt(); }

  Owner& runner_;
  JobRunnerListener& listener_;
  std::unique_ptr<EndNotice> notice_;
  HANDLE noticeWait_ = nullptr;
  UniqueHandle process_;  // the tool, for the wait

 public:
  std::unique_ptr<ShellPipe> Pipe;  // declared last: ends the tool before its job's files go
};

class JobSlots {
 public:
  using List = std::vector<std::unique_ptr<JobSlot>>;

  JobSlots(JobSlot::Owner& Runner, JobRunnerListener& Listener) : runner_(Runner), listener_(Listener) {}
  JobSlots(const JobSlots&) = delete;
  JobSlots& operator=(const JobSlots&) = delete;

  // A slot more, with a pipe of its own polled as the first; false when no
  // pipe can be made.
  bool Add();
  // Teardown: a start under way is waited for and its tool ends, and each
  // tool ends before its job's files go.
  void Clear();

  JobSlot* Free() const;
  // The slot that runs job Id, nullptr when none does.
  JobSlot* Of(JobId Id) const;
  // How many slots run a job or start one.
  std::size_t Running() const;
  // Whether a pipe tick runs now.
  bool Ticking() const;
  // Every pipe's poll interval.
  void PollInterval(int32_t PollMs);

  bool Empty() const { return slots_.empty(); }
  std::size_t Size() const { return slots_.size(); }
  JobSlot& First() const { return *slots_.front(); }
  List::const_iterator begin() const { return slots_.begin(); }
  List::const_iterator end() const { return slots_.end(); }

 private:
  JobSlot::Owner& runner_;
  JobRunnerListener& listener_;
  List slots_;
};

}  // namespace tolvane
