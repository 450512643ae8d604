// JobRunner: the jobs' start and their end (the batch: BatchRun.h; each
// kind's start rules: JobStarts.h; the tool: ToolFinder.h; the tool's
// input: ToolInput.h; each pipe's events: JobSlot.h).
//
// A job only starts the tool: its output, its end and any pipe error come
// back later through the pipe events, which end it. A Decompile's tool
// writes its standard output straight into the job's temporary file (by
// handle), so the exit code the job tells is the tool's own, whatever a
// shell would make of it.
//
// A job's files take the place of the user's files only when the job has
// succeeded, and a single job asks before it changes a file the user has: a
// Decompile whose NAME.txt differs from the text it has made (an edited
// script), an Unpack that would change existing scripts. A Compile All has
// asked once, before it began; a Decompile All asks once, at its end, for
// the texts that differ (BatchRun.h). Identical files count as no change:
// nothing is asked, nothing rewritten.
#include "runner/JobRunner.h"

#include <utility>

#include "base/Base.h"
#include "core/jobs/JobRules.h"
#include "runner/RunnerMessages.h"
#include "services/SystemServices.h"
#include "services/files/JobFiles.h"

namespace tolvane {

namespace {
const wchar_t kWindowClass[] = L"TolvaneJobRunner";

bool RunFailed(int32_t Result) { return Result == ShellPipe::RunNoPipes || Result == ShellPipe::RunNoProcess; }

// The system's message for a start that failed, with the tool in the place
// of its "%1" ("Bad EXE format for %1.").
std::string StartFailure(uint32_t Error, const std::string& Tool) {
  std::string text = SystemErrorText(Error);
  const std::size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, Tool);
  return text;
}

}  // namespace

JobRunner::JobRunner(JobRunnerListener& Listener)
    : listener_(Listener),
      slots_(*this, Listener),
      refusals_(Listener, *this),
      tools_(Listener, refusals_, *this),
      starts_(refusals_, tools_),
      input_(slots_, Listener, *this),
      batch_(*this, Listener, slots_, *this, tools_, refusals_) {}

JobRunner::~JobRunner() { Close(); }

ShellPipe* JobRunner::Pipe() { return slots_.Empty() ? nullptr : slots_.First().Pipe.get(); }

// Before Open there is no slot: a test asks only after it.
ShellPipeEvents& JobRunner::PipeEvents() { return slots_.First(); }

bool JobRunner::Open() {
  if (!slots_.Empty()) return true;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = StaticWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);  // fails harmlessly when already registered
  window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
  if (!window_) return false;
  if (!slots_.Add()) {
    Close();
    return false;
  }
  return true;
}

void JobRunner::Close() {
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
  slots_.Clear();
  batch_.Close();  // the texts that wait go; the user's texts stay
}

std::string JobRunner::RunningText() const {
  if (const BatchQueue* batch = batch_.Queue()) return batch->RunningText();
  for (const auto& slot : slots_)
    if (slot->Job) return slot->Job->Job.RunningText();
  return std::string();
}

JobId JobRunner::JobOfProcess(std::uint32_t ProcessId) const {
  for (const auto& slot : slots_)
    if (slot->Job && ProcessId != 0 && slot->Pipe->ChildProcessId() == ProcessId) return slot->Job->Id;
  return 0;
}

std::string JobRunner::NameOf(JobId Id) const {
  const JobSlot* slot = slots_.Of(Id);
  return slot ? slot->Job->Job.Name() : std::string();
}

void JobRunner::MarkKilledByButton(JobId Id) {
  for (const auto& slot : slots_)
    if (slot->Job && slot->Job->Id == Id) slot->Job->Job.MarkKilledByButton();
}

// The job's start.

JobId JobRunner::Start(const JobRequest& Request) {
  return Busy() || slots_.Empty() ? 0 : StartJob(Request, slots_.First());
}

JobId JobRunner::StartJob(const JobRequest& Request, JobSlot& Into) {
  std::optional<JobPlan> plan = starts_.Plan(Request, batch_.Runs());
  return plan ? Launch(Into, Request, std::move(*plan)) : 0;
}

// Runs a job's command line, or tells why it was refused, and reports the
// start: the job's red line with the system's reason when no child could be
// started, else JobStarted. Start-up reports no refusal. The plan's Output, a
// Decompile's temporary file, goes with the job and takes the tool's standard
// output; its Staging, an Unpack's temporary folder, is the tool's current
// directory.
JobId JobRunner::Launch(JobSlot& Into, const JobRequest& Request, JobPlan Plan) {
  const JobKind kind = Plan.Kind;
  if (Plan.Command.Refused) {
    if (kind != JobKind::Startup) refusals_.Refuse(Plan.Command.Refusal);
    return 0;
  }
  if (!Into.Pipe || Into.Job || Into.Starting) return 0;
  ShellPipe::RunOptions options;
  if (Plan.Staging) options.CurrentDir = Plan.Staging->Path();
  // A batch's Decompile leaves its text to the start, on the pool's thread.
  const bool outputAtLaunch = kind == JobKind::Decompile && !Plan.Output;
  UniqueHandle outputFile;
  if (Plan.Output && kind == JobKind::Decompile) {
    outputFile = OpenForTool(Plan.Output->Temporary());
    if (!outputFile) {
      refusals_.SharingMet(SharingWatch::IsSharingError(GetLastError()));
      refusals_.NotStarted(kind, Job::NotStartedLine(kind, StartFailure(GetLastError(), Plan.Output->Temporary())));
      return 0;
    }
    options.StdOutput = outputFile.get();
  }
  JobSlot::Launching job{kind,      Request, Plan.Command.CommandLine,    std::move(Plan.Output), std::move(Plan.Staging),
                         Plan.Name, 0,       std::move(Plan.Aside), Plan.Scripts,          nullptr};
  if (batch_.Runs()) {
    // Told when the start is back (ChildStarted); the slot is taken meanwhile.
    Into.Starting.emplace(std::move(job));
    Into.Starting->Start = std::make_unique<BackgroundLaunch>(
        window_, kChildStartedMessage, ++lastStart_, Plan.Command.CommandLine, options, std::move(outputFile),
        outputAtLaunch ? JobStarts::DecompileOutput(Request, Plan.Name) : BackgroundLaunch::Output(),
        kStartedChildEndedMessage);
    return kStartingJob;
  }
  const int32_t result = Into.Pipe->Run(Plan.Command.CommandLine, options);
  outputFile.reset();  // the tool holds its own
  return Launched(Into, result, std::move(job));
}

// The job whose tool Run started (Result), or the red line of a tool that
// could not be started. Its id, 0 when it does not run.
JobId JobRunner::Launched(JobSlot& Into, int32_t Result, JobSlot::Launching Starting, LPARAM EndTicket) {
  const JobKind kind = Starting.Kind;
  const JobRequest& request = Starting.Request;
  if (Result != ShellPipe::RunStarted) {
    if (RunFailed(Result))
      refusals_.NotStarted(kind, Job::NotStartedLine(kind, StartFailure(Into.Pipe->LastRunError(),
                                                                        toolnames::ToolPathText(request.Tool))));
    return 0;
  }
  const JobId id = ++lastId_;
  PendingFile* output = Starting.Output.get();
  Job job(kind, Starting.CommandLine, output ? output->Target() : std::string(),
          output ? output->Temporary() : std::string(), Starting.Name);
  Into.Job.emplace(JobSlot::Active{id,
                          std::move(job),
                          std::move(Starting.Output),
                          std::move(Starting.Staging),
                          std::nullopt,
                          Starting.Position,
                          {},
                          false,
                          false,
                          std::move(Starting.Aside),
                          Starting.Scripts,
                          EndTicket,
                          nullptr,
                          {}});
  // A batch's job ends as soon as its tool has; a single job keeps to its
  // pipe's poll, which reads on for a while what the tool's tree still writes.
  // A Pack, whose tool runs for a tenth of a second, ends as a batch's job
  // does: at the 250 ms poll 300 scripts took 2.9 times the tool alone. So
  // does Contents, whose table shows only at its end.
  if ((batch_.Runs() && EndTicket == 0) || kind == JobKind::Pack || kind == JobKind::List) Into.WatchEnd(window_);
  // A batch's progress takes the status bar.
  JobStart start{kind,
                 std::string(),
                 batch_.Runs() ? std::string() : Job::StartText(kind),
                 request.Tool,
                 Into.Job->Job.OutputFile(),
                 batch_.Runs() && batch_.Queue()->AtOnce() > 1,
                 Into.Job->Job.RunningText()};
  if (kind != JobKind::Startup) {
    const std::string& name = Starting.Name;
    const std::string input = kind == JobKind::Decompile ? name + ".qb"
                              : kind == JobKind::Compile ? name + ".txt"
                              : kind == JobKind::Pack    ? ScriptCount(Into.Job->Scripts)
                                                         : name;
    start.Line = Job::StartLine(kind, input, Into.Job->Job.OutputFile(), TimeOfDay(), request.Cause);
  }
  // A tool that waits for input, or hangs, when run without arguments would
  // otherwise leave the job buttons disabled without a word.
  if (kind == JobKind::Startup) SetTimer(window_, kStillRunningTimer, Job::kStillRunningMs, nullptr);
  listener_.JobStarted(id, start);
  return id;
}

// kChildStartedMessage: a batch job's start is back. Its job runs, or counts
// as failed; the batch goes on either way. A start cancelled meanwhile (Stop,
// Close) has no slot any more.
void JobRunner::ChildStarted(LPARAM Ticket) {
  for (const auto& slot : slots_) {
    if (!slot->Starting || slot->Starting->Start->Ticket() != Ticket) continue;
    JobSlot::Launching starting = std::move(*slot->Starting);
    slot->Starting.reset();
    const std::size_t position = starting.Position;
    BackgroundLaunch::MadeOutput output = starting.Start->TakeOutput();
    refusals_.SharingMet(false);
    if (output.Failed()) {
      starting.Start.reset();
      OutputRefused(starting.Kind, output);
    } else {
      if (output.File) starting.Output = std::move(output.File);
      const LPARAM ticket = starting.Start->Ticket();
      const int32_t result = slot->Pipe->Run(starting.Start->Take());
      starting.Start.reset();
      if (Launched(*slot, result, std::move(starting), ticket) != 0 || !batch_.Runs()) return;
    }
    if (!batch_.Runs()) return;
    // Its slot is free again, for the next file.
    batch_.Queue()->Finish(position, false, refusals_.SharingMet());
    batch_.Run();
    return;
  }
}

// The output file its start could not make or open, told as a Decompile
// on the window's thread tells it.
void JobRunner::OutputRefused(JobKind Kind, const BackgroundLaunch::MadeOutput& Output) {
  const PendingFile& file = *Output.File;
  if (file.Error()) {
    refusals_.NotWritable(file.Target(), file.Error());
    return;
  }
  refusals_.SharingMet(SharingWatch::IsSharingError(Output.OpenError));
  refusals_.NotStarted(Kind, Job::NotStartedLine(Kind, StartFailure(Output.OpenError, file.Temporary())));
}

// A batch job's start under way is waited for (a few tens of milliseconds)
// and its tool ends with everything it started; its files go.
void JobRunner::CancelStart(JobSlot& Of) {
  if (!Of.Starting) return;
  const std::size_t position = Of.Starting->Position;
  Of.Starting.reset();
  if (BatchQueue* batch = batch_.Queue()) batch->Finish(position, false);
}

// The job's end.

// Ends the job the outcome belongs to. A single job whose files would change
// files the user has first asks, from the runner's window (AskReplace): the
// job goes on until then. With no job running (an error after the job's end)
// only the red line is told.
void JobRunner::EndJob(JobSlot& Of, const JobOutcome& Outcome) {
  if (Of.Job && !batch_.Runs() && !Of.Job->Held && Outcome.Succeeded && !Of.ReplaceQuestion().empty()) {
    Of.Job->Held = Outcome;
    PostMessageW(window_, kAskReplaceMessage, 0, 0);
    return;
  }
  CloseJob(Of, Outcome, ReplaceAnswer::Replace);
}

// kAskReplaceMessage: the held job's question, then its end. A job stopped
// or ended by an error meanwhile has already been closed. Any loop
// dispatches a posted message, a tick's pass among them: inside a tick, or
// while a box or dialog of the listener's is open, the question waits rather
// than open inside it or over it. Only a single job asks, on the first slot.
void JobRunner::AskReplace() {
  KillTimer(window_, kAskReplaceTimer);
  if (slots_.Empty()) return;
  JobSlot& slot = slots_.First();
  if (!slot.Job || !slot.Job->Held) return;
  if (Ticking() || !listener_.MayInterrupt()) {
    SetTimer(window_, kAskReplaceTimer, kAskReplaceRetryMs, nullptr);
    return;
  }
  const JobId id = slot.Job->Id;
  const std::string question = slot.ReplaceQuestion();
  ReplaceAnswer answer = ReplaceAnswer::Replace;
  // A Decompile's text can show what differs; an archive is asked about plainly.
  if (const PendingFile* output = slot.Job->Output.get();
      output && !question.empty() && slot.Job->Job.Kind() == JobKind::Decompile)
    answer = listener_.TextReplaceAnswer(id, {question, output->FullTarget(), output->FullTemporary(), output->Target(),
                                              output->Source(), DecompiledCopyName(output->Target())});
  else if (!question.empty())
    answer = listener_.ReplaceAllowed(id, question) ? ReplaceAnswer::Replace : ReplaceAnswer::Keep;
  if (slots_.Empty() || !slot.Job || slot.Job->Id != id || !slot.Job->Held) return;  // stopped, or closed, meanwhile
  CloseJob(slot, *slot.Job->Held, answer);
}

// The job's files in place (or gone), then its outcome told.
void JobRunner::CloseJob(JobSlot& Of, JobOutcome Told, ReplaceAnswer Answer) {
  if (!Of.Job) {
    if (!Told.Line.empty()) listener_.RunnerLine(Told.Line, std::string());
    return;
  }
  if (Of.Job->Placing) return;  // its end comes once its text is back
  // A batch's new text goes in place on the pool's thread; the job's end,
  // the status and the list follow from there, in the same order.
  if (batch_.Runs() && Told.Succeeded && Of.Job->Output && Of.Job->Job.Kind() == JobKind::Decompile &&
      Answer == ReplaceAnswer::Replace) {
    Of.Job->Placed = Told;
    Of.Job->Placing =
        std::make_unique<BackgroundCommit>(window_, kOutputPlacedMessage, ++lastPlace_, std::move(Of.Job->Output));
    return;
  }
  FinishClose(Of, PutOutputInPlace(*Of.Job, Told, Answer));
}

// kOutputPlacedMessage: a batch Decompile's text is back from the pool.
void JobRunner::OutputPlaced(LPARAM Ticket) {
  for (const auto& slot : slots_) {
    if (!slot->Job || !slot->Job->Placing || slot->Job->Placing->Ticket() != Ticket) continue;
    BackgroundCommit::Placed placed = slot->Job->Placing->Take();
    slot->Job->Placing.reset();
    slot->Job->Output = std::move(placed.File);
    FinishClose(*slot, PutOutputInPlace(*slot->Job, slot->Job->Placed, ReplaceAnswer::Replace, &placed));
    return;
  }
}

// The job's outcome told, its files in place (or gone).
void JobRunner::FinishClose(JobSlot& Of, const JobOutcome& Told) {
  const JobId id = Of.Job->Id;
  const std::size_t position = Of.Job->Position;
  const bool sharing = Of.Job->Sharing.Seen();
  Of.StopWatchingEnd();
  Of.Job.reset();
  listener_.JobEnded(id, Told);
  if (batch_.Runs()) batch_.JobEnded(position, Told.Succeeded, sharing);
}

// On success the job's files go in; whatever is not put in place is removed
// with its owner here. Answer: whether files that differ may be replaced
// (KeepAndSave: a Decompile's text goes beside NAME.txt instead).
JobOutcome JobRunner::PutOutputInPlace(JobSlot::Active& Ended, const JobOutcome& Told, ReplaceAnswer Answer,
                                        BackgroundCommit::Placed* Placed) {
  const bool replace = Answer == ReplaceAnswer::Replace;
  std::unique_ptr<PendingFile> output = std::move(Ended.Output);
  const std::unique_ptr<UnpackStaging> staging = std::move(Ended.Staging);
  if (!Told.Succeeded) return Told;
  if (Ended.Job.Kind() == JobKind::Compile && Ended.Aside) RecycleOld(*Ended.Aside);
  if (output) {
    const FileChange change = Placed ? Placed->Change : output->Compare();
    if (change == FileChange::Same) return Told;
    if (change == FileChange::Replaces && batch_.HoldUntilEnd(output, Ended.Position)) return Told;
    const bool beside = change == FileChange::Replaces && Answer == ReplaceAnswer::KeepAndSave;
    if (change == FileChange::Replaces && !replace && !beside)
      return Ended.Job.Kind() == JobKind::Pack ? Job::PackKept(output->Target(), TimeOfDay())
                                               : Job::Kept(output->Target(), TimeOfDay());
    const std::string written = beside ? DecompiledCopyName(output->Target()) : output->Target();
    const uint32_t error = Placed && Placed->Committed ? Placed->Error
                           : beside                        ? output->CommitAs(written)
                                                           : output->Commit();
    Ended.Sharing.Code(error);
    if (error == ERROR_FILE_READ_ONLY) return Job::ReadOnly(written, TimeOfDay());
    if (error != 0) return Job::NotReplaced(written, SystemErrorSentence(error), TimeOfDay());
    if (beside) return Job::KeptAndSaved(output->Target(), written, TimeOfDay());
  }
  if (staging) {
    const UnpackStaging::Plan plan = staging->Scan();
    if (!plan.ReadOnly.empty()) return Job::ReadOnly(plan.ReadOnly, TimeOfDay());
    if (plan.Replaced > 0 && !replace) return Job::UnpackKept(TimeOfDay());
    std::string failed;
    if (const uint32_t error = staging->Commit(failed)) {
      Ended.Sharing.Code(error);
      return Job::NotReplaced(failed, SystemErrorSentence(error), TimeOfDay());
    }
  }
  return Told;
}

// A Compile's tool has replaced NAME.qb: the copy made before it ran goes to
// the Recycle Bin under that name when the new one differs (FileChange.h).
// Nothing is told when it cannot: the new NAME.qb is the job's work.
void JobRunner::RecycleOld(PendingFile& Old) {
  const std::wstring target = Widen(FullPath(Old.Target())), copy = Widen(FullPath(Old.Temporary()));
  if (CompareFiles(copy, target) != FileChange::Replaces) return;
  const PendingFile spare(Old.Target());
  if (!spare.Error()) RecycleOldCopy(copy, target, Widen(FullPath(spare.Temporary())));
}

// Every running job ends, each as a stopped single job does; a batch ends
// with the last of them (or at once, between two of its jobs).
void JobRunner::Stop() {
  if (BatchQueue* batch = batch_.Queue()) batch->Stop();
  for (const auto& slot : slots_) {
    CancelStart(*slot);
    if (!slot->Job || !slot->Pipe) continue;
    slot->TakeOutput();  // what the tool wrote before it was stopped
    slot->Pipe->FinishChild(0);
    EndJob(*slot, Job::Stopped(TimeOfDay()));
  }
  if (batch_.Runs() && Running() == 0) batch_.End();
}

// The runner's window.

LRESULT JobRunner::WindowProc(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case kRunBatchMessage:
      batch_.Run();
      return 0;
    case kAskReplaceMessage:
      AskReplace();
      return 0;
    case kAskBatchEndMessage:
      batch_.AskEnd();
      return 0;
    case kChildStartedMessage:
      ChildStarted(LParam);
      return 0;
    case kOutputPlacedMessage:
      OutputPlaced(LParam);
      return 0;
    case kChildEndedMessage:
      if (JobSlot* slot = slots_.Of(static_cast<JobId>(LParam)); slot && slot->Pipe && !slot->Pipe->Ticking())
        slot->Pipe->PollNow();
      return 0;
    case kStartedChildEndedMessage:
      for (const auto& slot : slots_) {
        if (!slot->Job || slot->Job->EndTicket != LParam) continue;
        if (slot->Pipe && !slot->Pipe->Ticking()) slot->Pipe->PollNow();
        break;
      }
      return 0;
    case WM_TIMER:
      if (WParam == kAskReplaceTimer) AskReplace();
      if (WParam == kAskBatchEndTimer) batch_.AskEnd();
      if (WParam == kEndInputTimer) input_.CloseOnceTaken();
      if (WParam == kStillRunningTimer) {
        KillTimer(window_, kStillRunningTimer);
        const JobSlot::Active* job = slots_.Empty() || !slots_.First().Job ? nullptr : &*slots_.First().Job;
        if (job && job->Job.Kind() == JobKind::Startup)
          listener_.JobStillRunning(job->Id, Job::StillRunningText(job->Job.Name()));
      }
      return 0;
    default:
      return DefWindowProcW(window_, Message, WParam, LParam);
  }
}

LRESULT CALLBACK JobRunner::StaticWindowProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_NCCREATE) {
    auto* self = static_cast<JobRunner*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
    SetWindowLongPtrW(Hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<JobRunner*>(GetWindowLongPtrW(Hwnd, GWLP_USERDATA));
  if (!self || Hwnd != self->window_) return DefWindowProcW(Hwnd, Message, WParam, LParam);
  return self->WindowProc(Message, WParam, LParam);
}

}  // namespace tolvane
