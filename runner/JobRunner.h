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

#include "runner/BackgroundLaunch.h"
#include "core/batch/BatchRules.h"
#include "services/files/JobFiles.h"
#include "core/jobs/JobRules.h"
#include "pipe/ShellPipe.h"
#include "services/SystemServices.h"

namespace tolvane {

using JobId = std::uint32_t;  // 0: no job

// A job as the name fields ask for it, the texts as they read.
struct JobRequest {
  JobRequest() = default;
  JobRequest(JobKind What, std::string ToolText, std::string ScriptText = {}, std::string OutputText = {},
             std::string OptionsText = {})
      : Kind(What),
        Tool(std::move(ToolText)),
        Script(std::move(ScriptText)),
        Output(std::move(OutputText)),
        Options(std::move(OptionsText)) {}

  JobKind Kind = JobKind::Startup;
  std::string Tool;     // the "Exe" field
  std::string Script;   // what the job works on: "qb file name", Compile's "txt file name", the archive
  std::string Output;   // a Decompile's "txt file name"
  std::string Options;  // a Decompile's options (decompileOption)
  // Why the job runs when the user did not press its button ("level1.txt
  // saved"): its first red line says so after the time.
  std::string Cause;
  // A Pack's scripts, by the list's own file names (Script: the archive).
  std::vector<std::string> Scripts;
};

// A job that has started, as the window shows it.
struct JobStart {
  JobKind Kind = JobKind::Startup;
  std::string Line;    // the red line that opens its output; empty for start-up
  std::string Status;  // the status bar's text while it runs; empty: the bar stays as it is (a batch's progress has it)
  std::string Tool;    // the "Exe" field the job was asked with
  std::string Writes;  // the script the job puts in place when it succeeds (a Decompile's NAME.txt)
  bool Apart = false;  // it runs beside other jobs of its batch
  std::string What;    // the job as the close question names it: "Compile level1"
};

// The answers to the question before a Decompile's text replaces a NAME.txt.
enum class ReplaceAnswer { Keep, Replace, KeepAndSave };

// That question and the files it is about.
struct TextReplace {
  std::string Question;      // "level1.txt differs from what level1.qb decompiles to. Replace it?"
  std::string Existing;      // NAME.txt, by full path
  std::string Decompiled;    // the decompiled text (the job's temporary file), by full path
  std::string ExistingName;  // NAME.txt as the question names it
  std::string SourceName;    // the script it was decompiled from, as the question names it
  std::string SaveAs;        // where KeepAndSave puts the decompiled text: "level1.decompiled.txt"
};

// The one question at a Decompile All's end, for every text that differs
// (BatchQueue::DifferingTextsQuestion), and the files each is about, in the
// list's order (each without a question of its own). One answer for all.
struct TextsReplace {
  std::string Question;  // "12 decompiled texts differ from the existing .txt files. Replace them?"
  std::vector<TextReplace> Texts;
};

class JobRunnerListener {
 public:
  virtual ~JobRunnerListener() = default;

  // Job Id's child runs (the runner already counts it as running).
  virtual void JobStarted(JobId Id, const JobStart& Start) = 0;
  // Bytes the tool wrote, as it wrote them (Id 0: after its job's end).
  virtual void JobOutput(JobId Id, const std::string& Bytes) = 0;
  // Job Id is over: its files are in place or gone, and it no longer runs.
  virtual void JobEnded(JobId Id, const JobOutcome& Outcome) = 0;
  // The start-up run has gone on for Job::kStillRunningMs: Status says so.
  virtual void JobStillRunning(JobId Id, const std::string& Status) = 0;
  // The one question before files the user has are replaced: for job Id's
  // files, or (Id 0) before a batch begins. Never asked inside a pipe tick;
  // true replaces them.
  virtual bool ReplaceAllowed(JobId Id, const std::string& Question) = 0;
  // The one question before a job runs a tool that came with the current
  // folder and is not trusted yet (TrustedTools.h): asked by a single job,
  // or before a batch begins; never inside a pipe tick, nor while a box of
  // the listener's own is open. True runs it, and it is trusted from then on.
  virtual bool FolderToolAllowed(const std::string& Question) = 0;
  // The same question for a single Decompile's text, with the files it is
  // about (the decompiled one is there until the answer), and a third answer.
  virtual ReplaceAnswer TextReplaceAnswer(JobId Id, const TextReplace& Ask) {
    return ReplaceAllowed(Id, Ask.Question) ? ReplaceAnswer::Replace : ReplaceAnswer::Keep;
  }
  // The batch's end question, with the files: KeepAndSave puts each
  // decompiled text beside its NAME.txt.
  virtual ReplaceAnswer TextsReplaceAnswer(const TextsReplace& Ask) {
    return ReplaceAllowed(0, Ask.Question) ? ReplaceAnswer::Replace : ReplaceAnswer::Keep;
  }
  // A job asked for by Start (or a batch) does not run, and Text says why.
  // Inside a batch the reason is a RunnerLine instead: a batch does not wait
  // for the user at each refused name.
  virtual void JobRefused(const std::string& Text) = 0;
  // A red line of the runner's that belongs to no running job (the tool not
  // found, a child that could not start, an error after a job's end), and
  // the status bar's text with it, empty for none.
  virtual void RunnerLine(const std::string& Line, const std::string& Status) = 0;
  // A job of the batch has started (Batch.StatusText()).
  virtual void BatchProgress(const BatchQueue& Batch) = 0;
  // The batch is over: Summary is its red line (Batch.FinalStatusText()).
  virtual void BatchEnded(const BatchQueue& Batch, const std::string& Summary) = 0;

  // Job Id's tool takes no more input: its input ended (EndInput, once the
  // tool had taken what waited), or the tool closed it.
  virtual void JobInputEnded(JobId /*Id*/) {}

  // The pipe's pass over pending messages inside a tick: true when the
  // message was handled as the listener's own loop would (PreTranslateMessage).
  virtual bool FilterMessage(MSG& /*Msg*/) { return false; }
  // False while a box or dialog of the listener's own is open: its loop
  // reads the input (a tick makes no pass), and a question waits for it.
  virtual bool MayInterrupt() { return true; }
};

class JobRunner {
 public:
  // The most jobs of a batch that run at once when one per processor is
  // asked for: each has a pipe, a thread-pool wait and a slot of its own.
  // 8 left 7 of 15 processors idle (bench_batch).
  static constexpr unsigned kMostAtOnce = 64;
  // One per processor, at most kMostAtOnce.
  static unsigned PerProcessor();

  explicit JobRunner(JobRunnerListener& Listener);
  ~JobRunner();
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;

  // Where the user's trust in the tools that came with a folder is kept
  // (ToolTrust.h). Without it every such tool is asked for at every job, and
  // nothing is kept.
  void KeepTrustIn(const SettingsStore& Store, const std::string& AppName) { trust_.emplace(Store, AppName); }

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
                  const std::string& Options);
  // Job > Stop: every running job and everything each started end at once,
  // and nothing else; a batch ends with them.
  void Stop();

  // The running tool's standard input, as a console gives it. The writes
  // never wait for the tool: what it has not taken yet waits in the pipe's
  // queue, however much that is. Each names its job, and does nothing (false)
  // unless Id's tool runs and its input is open.
  // Line and a line end (CR LF, as a console sends Enter) for the tool.
  bool SendInput(JobId Id, const std::string& Line);
  // The end of the input (Ctrl+Z at a console): the tool reads end of file
  // once it has taken what was sent before; JobInputEnded tells when.
  bool EndInput(JobId Id);
  // Whether SendInput and EndInput would do something now.
  bool TakesInput(JobId Id);
  // Bytes sent to job Id's tool that it has not taken yet.
  std::size_t InputWaiting(JobId Id) const;
  // What job Id works on, as its red lines name it ("level1"); empty for none.
  std::string NameOf(JobId Id) const;

  // How many jobs of a batch may run at once; 0: one per processor. Taken
  // by the next batch.
  void JobsAtOnce(unsigned Count) { atOnce_ = Count; }
  unsigned JobsAtOnce() const { return atOnce_; }

  // Whether a job runs, or a batch does (also between two of its jobs).
  bool Busy() const { return Running() > 0 || batch_.has_value(); }
  // How many jobs run now.
  std::size_t Running() const;
  bool InBatch() const { return batch_.has_value(); }
  // What runs, as the close question names it; empty for none or start-up.
  std::string RunningText() const;
  // The job whose tool is the process ProcessId, 0 when none; the kill
  // button marks the jobs whose tools it ended (their end then says so).
  JobId JobOfProcess(std::uint32_t ProcessId) const;
  void MarkKilledByButton(JobId Id);

  // Whether a pipe tick runs now (the listener keeps its boxes out of it).
  bool Ticking() const;
  // The first slot's pipe, the one single jobs run on, and its events as the
  // pipe raises them (tests reach them here).
  ShellPipe* Pipe();
  ShellPipeEvents& PipeEvents();

 private:
  struct Active {
    JobId Id;
    Job Job;
    std::unique_ptr<PendingFile> Output;      // a Decompile's NAME.txt in the making
    std::unique_ptr<UnpackStaging> Staging;   // an Unpack's folder
    std::optional<JobOutcome> Held;  // its end, while its question waits
    std::size_t Position = 0;                 // its place in the batch
    SharingWatch Sharing;            // whether it failed for a file another process held
    bool InputEnding = false;                 // EndInput asked: the input closes once what waits is taken
    bool InputEnded = false;
    std::unique_ptr<PendingFile> Aside;  // a Pack's list file, a Compile's old NAME.qb
    std::size_t Scripts = 0;             // how many scripts a Pack packs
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
  // A pipe and the job it runs; its events are the runner's for that job.
  struct Slot : ShellPipeEvents {
    explicit Slot(JobRunner& Owner) : Runner(Owner) {}
    ~Slot() override { StopWatchingEnd(); }
    JobRunner& Runner;
    std::optional<Active> Job;
    std::optional<Launching> Starting;  // a batch job whose tool is being started
    // The system tells the end of a batch job's tool at once (a wait of the
    // thread pool posts kChildEndedMessage), so the job need not wait for its
    // pipe's next poll.
    struct EndNotice {
      HWND Window;
      JobId Id;
    };
    std::unique_ptr<EndNotice> Notice;
    HANDLE NoticeWait = nullptr;
    UniqueHandle Process;  // the tool, for the wait
    void WatchEnd(HWND Window);
    void StopWatchingEnd();
    static void CALLBACK Ended(PVOID Context, BOOLEAN TimedOut);
    std::unique_ptr<ShellPipe> Pipe;  // declared last: ends the tool before its job's files go

    void DataArrival(int32_t CharsTotal) override;
    void Error(int32_t Number, const std::string& Source, bool& CancelDisplay) override;
    void ChildFinished() override;
    void TickError(std::exception_ptr Error) override;
    bool FilterMessage(MSG& Msg) override { return Runner.listener_.FilterMessage(Msg); }
    bool MayPumpPending() override { return Runner.listener_.MayInterrupt(); }
  };

  // StartJob's answer for a batch job whose tool is being started.
  static constexpr JobId kStartingJob = ~JobId{0};

  bool AddSlot();
  Slot* FreeSlot();
  JobId StartJob(const JobRequest& Request, Slot& Into);
  JobId StartDecompile(const JobRequest& Request, Slot& Into);
  JobId StartCompile(const JobRequest& Request, Slot& Into);
  JobId StartUnpack(const JobRequest& Request, Slot& Into);
  // JobRunnerPack.cpp: the Pack, and whether a tool offers a list file.
  JobId StartPack(const JobRequest& Request, Slot& Into);
  bool OffersListFile(const std::string& Tool);
  // JobRunnerList.cpp: Contents, the tool's listing of an archive.
  JobId StartList(const JobRequest& Request, Slot& Into);
  // Output: a Decompile's, the tool's standard output; a Pack's, the archive
  // the tool writes. Aside: a Pack's list file, or a Compile's copy of the
  // NAME.qb its tool replaces. Scripts: how many a Pack packs.
  JobId Launch(Slot& Into, JobKind Kind, const JobRequest& Request, const JobCommand& Command,
               std::unique_ptr<PendingFile> Output, std::unique_ptr<UnpackStaging> Staging, const std::string& Name,
               std::unique_ptr<PendingFile> Aside = nullptr, std::size_t Scripts = 0);
  JobId Launched(Slot& Into, int32_t Result, Launching Job);
  void ChildStarted(LPARAM Ticket);
  void CancelStart(Slot& Of);
  std::string FindTool(const std::string& ToolText, JobKind Kind);
  void NotStarted(JobKind Kind, const std::string& Line);
  bool FolderToolAllowed(const std::string& Path, JobKind Kind);
  unsigned CodePageOf(const std::string& Path);
  bool DeviceNameRefused(const char* Field, const std::string& Text);
  bool NameRefused(const toolnames::PassedName& Name);
  JobId Refuse(const std::string& Text);
  JobId NotWritable(const std::string& What, std::uint32_t SystemError);

  void TakeOutput(Slot& From);
  JobOutcome ChildEndOutcome(Slot& Of, const ShellPipe::ChildEnd& End) const;
  void EndJob(Slot& Of, const JobOutcome& Outcome);
  void EndBroken(Slot& Of, const std::string& Text);
  std::string ReplaceQuestion(const Slot& Of) const;
  void AskReplace();
  void CloseJob(Slot& Of, JobOutcome Told, ReplaceAnswer Answer);
  JobOutcome PutOutputInPlace(Active& Job, const JobOutcome& Told, ReplaceAnswer Answer);
  static void RecycleOld(PendingFile& Old);

  Slot* SlotOf(JobId Id) const;
  void CloseInputsOnceTaken();
  void CloseInput(Slot& Of);

  void RunBatch();
  void BatchJobEnded(std::size_t Position, bool Succeeded, bool Sharing);
  bool HoldUntilBatchEnd(std::unique_ptr<PendingFile>& Output, std::size_t Position);
  void AskBatchEnd();
  void EndBatch();

  LRESULT WindowProc(UINT Message, WPARAM WParam, LPARAM LParam);
  static LRESULT CALLBACK StaticWindowProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam);

  JobRunnerListener& listener_;
  HWND window_ = nullptr;                     // message-only: what waits for the tick's end comes back here
  std::vector<std::unique_ptr<Slot>> slots_;  // the first made by Open, more by a batch
  JobId lastId_ = 0;
  LPARAM lastStart_ = 0;  // the tickets of the batch jobs' starts
  unsigned atOnce_ = 1;   // the window gives the user's choice
  std::optional<BatchQueue> batch_;
  // A Decompile All's texts that differ from the user's, each with its job's
  // place, waiting for the question at the batch's end (BatchQueue::TextWaits).
  struct WaitingText {
    std::unique_ptr<PendingFile> Text;
    std::size_t Position;
  };
  std::vector<WaitingText> waitingTexts_;
  bool askingBatchEnd_ = false;  // its question is open
  JobRequest batchJob_;          // the tool and options of the batch's jobs
  int32_t pollBeforeBatch_ = 0;  // the pipes' interval, given back when the batch ends
  bool startSharing_ = false;    // the job that did not start met a sharing violation
  std::optional<std::pair<std::string, unsigned>> batchCodePage_;  // the batch's tool and its code page
  std::optional<ToolTrust> trust_;
  std::optional<std::pair<std::string, bool>> listFileOffered_;    // a tool, and whether it offers @LIST
};

}  // namespace tolvane
