// JobRunner: the jobs' rules, their start and their end (the batch:
// JobRunnerBatch.cpp; the tool's input: JobRunnerInput.cpp; each pipe's
// events: JobRunnerSlot.cpp).
//
// A job only starts the tool: its output, its end and any pipe error come
// back later through the pipe events, which end it. Every job finds its tool
// the same way (ToolNames.h) before anything runs, and starts what it found:
// a program itself, a batch file through cmd.exe (CommandLine.h). A
// Decompile's tool writes its standard output straight into the job's
// temporary file (by handle), so the exit code the job tells is the tool's
// own, whatever a shell would make of it.
//
// A job's files take the place of the user's files only when the job has
// succeeded, and a single job asks before it changes a file the user has: a
// Decompile whose NAME.txt differs from the text it has made (an edited
// script), an Unpack that would change existing scripts. A Compile All has
// asked once, before it began; a Decompile All asks once, at its end, for
// the texts that differ (JobRunnerBatch.cpp). Identical files count as no change: nothing is
// asked, nothing rewritten.
#include "runner/JobRunner.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/Base.h"
#include "services/files/JobFiles.h"
#include "core/jobs/JobRules.h"
#include "core/kill/ProcessMatch.h"
#include "runner/RunnerShared.h"
#include "services/SystemServices.h"

namespace tolvane {

using toolnames::NameUse;
using toolnames::PassInCodePage;
using toolnames::PassToTool;

namespace {
const wchar_t kWindowClass[] = L"TolvaneJobRunner";

// The longest current folder a child can be started in: process creation
// takes a current directory of at most MAX_PATH characters with its trailing
// backslash and final null, and this program (not long-path aware) names its
// files by paths of that size too.
constexpr std::size_t kLongestJobFolder = MAX_PATH - 2;

bool RunFailed(int32_t Result) { return Result == ShellPipe::RunNoPipes || Result == ShellPipe::RunNoProcess; }

// The system's message for a start that failed, with the tool in the place
// of its "%1" ("Bad EXE format for %1.").
std::string StartFailure(uint32_t Error, const std::string& Tool) {
  std::string text = SystemErrorText(Error);
  const std::size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, Tool);
  return text;
}

// The temporary file a Decompile's tool writes, opened for the tool's
// standard output; shared for reading and deleting (the file is renamed over
// NAME.txt while a process ended a moment ago may still hold it).
UniqueHandle OpenForTool(const std::string& File) {
  const std::string full = FullPath(File);
  return UniqueHandle(CreateFileW(Widen(full.empty() ? File : full).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

JobRunner::JobRunner(JobRunnerListener& Listener) : listener_(Listener) {}

JobRunner::~JobRunner() { Close(); }

unsigned JobRunner::PerProcessor() {
  SYSTEM_INFO system{};
  GetNativeSystemInfo(&system);
  return std::clamp<unsigned>(system.dwNumberOfProcessors, 1, kMostAtOnce);
}

// A slot more, with a pipe of its own; false when no pipe can be made.
bool JobRunner::AddSlot() {
  auto slot = std::make_unique<Slot>(*this);
  try {
    slot->Pipe = std::make_unique<ShellPipe>(static_cast<ShellPipeEvents*>(slot.get()));
  } catch (const std::exception&) {
    return false;
  }
  if (!slots_.empty()) slot->Pipe->PollInterval(slots_.front()->Pipe->PollInterval());
  slots_.push_back(std::move(slot));
  return true;
}

JobRunner::Slot* JobRunner::FreeSlot() {
  for (const auto& slot : slots_)
    if (!slot->Job && !slot->Starting) return slot.get();
  return nullptr;
}

std::size_t JobRunner::Running() const {
  std::size_t running = 0;
  for (const auto& slot : slots_) running += slot->Job || slot->Starting ? 1 : 0;
  return running;
}

bool JobRunner::Ticking() const {
  for (const auto& slot : slots_)
    if (slot->Pipe->Ticking()) return true;
  return false;
}

ShellPipe* JobRunner::Pipe() { return slots_.empty() ? nullptr : slots_.front()->Pipe.get(); }

// Before Open there is no slot: a test asks only after it.
ShellPipeEvents& JobRunner::PipeEvents() { return *slots_.front(); }

bool JobRunner::Open() {
  if (!slots_.empty()) return true;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = StaticWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);  // fails harmlessly when already registered
  window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
  if (!window_) return false;
  if (!AddSlot()) {
    Close();
    return false;
  }
  return true;
}

void JobRunner::Close() {
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
  for (const auto& slot : slots_) {
    slot->Starting.reset();  // a start under way is waited for, and its tool ends
    slot->StopWatchingEnd();
    slot->Pipe.reset();  // each tool ends before its job's files go
  }
  slots_.clear();
  batch_.reset();
  waitingTexts_.clear();  // their temporaries go; the user's texts stay
}

std::string JobRunner::RunningText() const {
  if (batch_) return batch_->RunningText();
  for (const auto& slot : slots_)
    if (slot->Job) return slot->Job->Job.RunningText();
  return std::string();
}

JobId JobRunner::JobOfProcess(std::uint32_t ProcessId) const {
  for (const auto& slot : slots_)
    if (slot->Job && ProcessId != 0 && slot->Pipe->ChildProcessId() == ProcessId) return slot->Job->Id;
  return 0;
}

void JobRunner::MarkKilledByButton(JobId Id) {
  for (const auto& slot : slots_)
    if (slot->Job && slot->Job->Id == Id) slot->Job->Job.MarkKilledByButton();
}

// The job's start.

JobId JobRunner::Start(const JobRequest& Request) {
  return Busy() || slots_.empty() ? 0 : StartJob(Request, *slots_.front());
}

JobId JobRunner::StartJob(const JobRequest& Request, Slot& Into) {
  switch (Request.Kind) {
    case JobKind::Decompile:
      return StartDecompile(Request, Into);
    case JobKind::Compile:
      return StartCompile(Request, Into);
    case JobKind::Unpack:
      return StartUnpack(Request, Into);
    case JobKind::Pack:
      return StartPack(Request, Into);
    case JobKind::List:
      return StartList(Request, Into);
    case JobKind::Startup:
      break;
  }
  // The tool once, without arguments, when the window opens: a job like the
  // others. An empty tool field runs nothing and says nothing.
  if (NamesNoProgram(Request.Tool)) return 0;
  const std::string path = FindTool(Request.Tool, JobKind::Startup);
  if (path.empty()) return 0;
  return Launch(Into, JobKind::Startup, Request, StartupCommand(path, SystemDirectory()), nullptr, nullptr,
                WantedExeName(toolnames::ToolPathText(Request.Tool)));
}

// The Decompile of Script into Output as the name fields hold them.
JobId JobRunner::StartDecompile(const JobRequest& Request, Slot& Into) {
  const std::string qbName = NameAsTyped(Request.Script, ".qb");
  const std::string txtName = NameAsTyped(Request.Output, ".txt");
  if (qbName.empty() || txtName.empty()) return Refuse("No file to DeCompile");
  if (NamesNoProgram(Request.Tool)) return Refuse(kNoToolRefusal);
  if (DeviceNameRefused(kQbField, Request.Script) || DeviceNameRefused(kTxtField, Request.Output)) return 0;
  const std::string path = FindTool(Request.Tool, JobKind::Decompile);
  if (path.empty()) return 0;
  // The tool reads the script by a name it can receive; its output goes into
  // a temporary file, and NAME.txt is replaced only on success.
  const toolnames::PassedName qb = PassInCodePage(CodePageOf(path), qbName, ".qb", NameUse::ReadOnly);
  if (NameRefused(qb)) return 0;
  auto output = std::make_unique<PendingFile>(ReplacedFile(JobKind::Decompile, Request.Output), qbName + ".qb");
  if (output->Error()) return NotWritable(output->Target(), output->Error());
  const JobCommand command = DecompileCommand(path, qb.Text, Request.Options, txtName, SystemDirectory());
  if (command.Refused) return Refuse(command.Refusal);
  return Launch(Into, JobKind::Decompile, Request, command, std::move(output), nullptr, qbName);
}

JobId JobRunner::StartCompile(const JobRequest& Request, Slot& Into) {
  const std::string txtName = NameAsTyped(Request.Script, ".txt");
  if (txtName.empty()) return Refuse("No file to Compile");
  if (NamesNoProgram(Request.Tool)) return Refuse(kNoToolRefusal);
  if (DeviceNameRefused(kCompileField, Request.Script)) return 0;
  const std::string path = FindTool(Request.Tool, JobKind::Compile);
  if (path.empty()) return 0;
  const toolnames::PassedName txt = PassInCodePage(CodePageOf(path), txtName, ".txt", NameUse::NamesOutput);
  if (NameRefused(txt)) return 0;
  // The tool replaces NAME.qb itself: the old one is copied first, so that
  // it can go to the Recycle Bin once the tool has changed it.
  const std::string qb = ReplacedFile(JobKind::Compile, Request.Script);
  std::unique_ptr<PendingFile> old;
  if (Exists(qb) && !IsReadOnlyFile(Widen(FullPath(qb)))) {
    old = std::make_unique<PendingFile>(qb);
    if (!old->Error() && !CopyFileW(Widen(FullPath(qb)).c_str(), Widen(FullPath(old->Temporary())).c_str(), FALSE))
      return NotWritable("a copy of " + qb, GetLastError());
    if (old->Error()) return NotWritable("a copy of " + qb, old->Error());
  }
  return Launch(Into, JobKind::Compile, Request, CompileCommand(path, txt.Text, SystemDirectory()), nullptr, nullptr,
                txtName, std::move(old));
}

// Unpack: only a device name is refused. The tool extracts into a temporary
// folder (UnpackStaging.h), its current directory, so it is given the
// archive by full path; a name that names no file goes as typed, and the
// tool's message names it so.
JobId JobRunner::StartUnpack(const JobRequest& Request, Slot& Into) {
  const std::string& archive = Request.Script;
  if (DeviceNameRefused(kArchiveField, archive)) return 0;
  if (NamesNoProgram(Request.Tool)) return Refuse(kNoToolRefusal);
  const std::string path = FindTool(Request.Tool, JobKind::Unpack);
  if (path.empty()) return 0;
  const std::string fullArchive = !archive.empty() && Exists(archive) ? FullPath(archive) : std::string();
  const toolnames::PassedName prx =
      PassToTool(path, fullArchive.empty() ? archive : fullArchive, "", NameUse::ReadOnly);
  if (NameRefused(prx)) return 0;
  auto staging = std::make_unique<UnpackStaging>(CurrentDirectory());
  if (staging->Error()) return NotWritable("the unpacked files", staging->Error());
  return Launch(Into, JobKind::Unpack, Request, UnpackCommand(path, prx.Text, SystemDirectory()), nullptr,
                std::move(staging), archive);
}

// The tool named by ToolText as the jobs start it, by full path; empty, after
// a red line that says why (and Kind's status), when it cannot be run: not
// found, the current folder too long for any child to start in, or a tool
// that came with the folder and may not run (FolderToolAllowed).
std::string JobRunner::FindTool(const std::string& ToolText, JobKind Kind) {
  const std::string folder = CurrentDirectory();
  if (Widen(folder).size() > kLongestJobFolder) {
    NotStarted(Kind, "The folder " + folder + " is " + std::to_string(Widen(folder).size()) +
                         " characters long; a tool can be run only in a folder of at most " +
                         std::to_string(kLongestJobFolder) + " characters. Nothing was run.");
    return std::string();
  }
  const std::string tool = toolnames::ToolPathText(ToolText);
  const toolnames::FoundTool found = toolnames::FindTool(tool);
  if (found.Path.empty()) NotStarted(Kind, toolnames::ToolNotFoundLine(tool, folder));
  if (found.Place == toolnames::ToolPlace::CurrentFolder && !FolderToolAllowed(found.Path, Kind)) return std::string();
  return found.Path;
}

// A tool found only in the current folder (the data folder the user opened)
// runs once the user has said so, and again while its bytes stay those the
// user trusted. Only a job the user started asks, and only from the loop:
// the start-up run, a batch's job (the batch asked before it began) and a
// job started inside a tick or under a box of the listener's say so in red
// and run nothing. A No runs nothing either, and says so.
bool JobRunner::FolderToolAllowed(const std::string& Path, JobKind Kind) {
  const ToolTrust::Verdict verdict = trust_ ? trust_->Check(Path) : ToolTrust::Verdict{};
  if (verdict.Trusted) return true;
  if (Kind == JobKind::Startup || batch_ || Ticking() || !listener_.MayInterrupt()) {
    NotStarted(Kind, FolderToolNotAskedLine(Path));
    return false;
  }
  const HWND window = window_;
  const bool yes = listener_.FolderToolAllowed(FolderToolQuestion(Path));
  if (!window_ || window_ != window) return false;  // closed while the question showed
  if (!yes) {
    NotStarted(Kind, FolderToolRefusedLine(Path));
    return false;
  }
  if (trust_ && !verdict.Sha256.empty()) trust_->Trust(Path, verdict.Sha256);
  return true;
}

// The code page the tool at Path reads its command line in. A batch's jobs
// all run one tool: its manifest is read for the first of them (some 4 ms
// under Wine, the most a batch job's start cost the window's thread).
unsigned JobRunner::CodePageOf(const std::string& Path) {
  if (batch_ && batchCodePage_ && batchCodePage_->first == Path) return batchCodePage_->second;
  const unsigned codePage = toolnames::ToolCodePage(Path);
  if (batch_) batchCodePage_.emplace(Path, codePage);
  return codePage;
}

// The red line of a job that was to run and did not: a single job's status
// bar says " Failed." with it (a batch's progress and its end keep the bar).
void JobRunner::NotStarted(JobKind Kind, const std::string& Line) {
  listener_.RunnerLine(Line, batch_ ? std::string() : Job::NotStartedStatus(Kind));
}

// A name field holding a device name: says so and runs nothing.
bool JobRunner::DeviceNameRefused(const char* Field, const std::string& Text) {
  if (!IsDeviceName(Text)) return false;
  Refuse(DeviceNameRefusal(Field, Text));
  return true;
}

// A file the tool cannot be given by a name it reads exactly (ToolNames.h).
bool JobRunner::NameRefused(const toolnames::PassedName& Name) {
  if (!Name.Refused) return false;
  Refuse(Name.Refusal);
  return true;
}

// Why a job does not run: the listener's to show for a job of its own; in a
// batch a red line (the name then counts as failed).
JobId JobRunner::Refuse(const std::string& Text) {
  if (batch_)
    listener_.RunnerLine(Text, std::string());
  else
    listener_.JobRefused(Text);
  return 0;
}

// The temporary file or folder could not be made (a folder without write
// access, a missing one): the job does not run, and the log says why.
JobId JobRunner::NotWritable(const std::string& What, uint32_t SystemError) {
  startSharing_ = SharingWatch::IsSharingError(SystemError);
  const JobOutcome outcome = Job::NotWritable(What, SystemErrorSentence(SystemError), TimeOfDay());
  listener_.RunnerLine(outcome.Line, batch_ ? std::string() : outcome.Status);
  return 0;
}

// Runs a job's command line, or tells why it was refused, and reports the
// start: the job's red line with the system's reason when no child could be
// started, else JobStarted. Start-up reports no refusal. Output, a
// Decompile's temporary file, goes with the job and takes the tool's standard
// output; Staging, an Unpack's temporary folder, is the tool's current
// directory; Name is what the job works on (the script's name, or the archive).
JobId JobRunner::Launch(Slot& Into, JobKind Kind, const JobRequest& Request, const JobCommand& Command,
                        std::unique_ptr<PendingFile> Output, std::unique_ptr<UnpackStaging> Staging,
                        const std::string& Name, std::unique_ptr<PendingFile> Aside, std::size_t Scripts) {
  if (Command.Refused) return Kind == JobKind::Startup ? 0 : Refuse(Command.Refusal);
  if (!Into.Pipe || Into.Job || Into.Starting) return 0;
  ShellPipe::RunOptions options;
  if (Staging) options.CurrentDir = Staging->Path();
  UniqueHandle outputFile;
  if (Output && Kind == JobKind::Decompile) {
    outputFile = OpenForTool(Output->Temporary());
    if (!outputFile) {
      startSharing_ = SharingWatch::IsSharingError(GetLastError());
      NotStarted(Kind, Job::NotStartedLine(Kind, StartFailure(GetLastError(), Output->Temporary())));
      return 0;
    }
    options.StdOutput = outputFile.get();
  }
  Launching job{Kind, Request, Command.CommandLine, std::move(Output), std::move(Staging),
                Name, 0,       std::move(Aside),    Scripts,           nullptr};
  if (batch_) {
    // Told when the start is back (ChildStarted); the slot is taken meanwhile.
    Into.Starting.emplace(std::move(job));
    Into.Starting->Start = std::make_unique<BackgroundLaunch>(window_, kChildStartedMessage, ++lastStart_,
                                                              Command.CommandLine, options, std::move(outputFile));
    return kStartingJob;
  }
  const int32_t result = Into.Pipe->Run(Command.CommandLine, options);
  outputFile.reset();  // the tool holds its own
  return Launched(Into, result, std::move(job));
}

// The job whose tool Run started (Result), or the red line of a tool that
// could not be started. Its id, 0 when it does not run.
JobId JobRunner::Launched(Slot& Into, int32_t Result, Launching Starting) {
  const JobKind kind = Starting.Kind;
  const JobRequest& request = Starting.Request;
  if (Result != ShellPipe::RunStarted) {
    if (RunFailed(Result))
      NotStarted(kind, Job::NotStartedLine(
                           kind, StartFailure(Into.Pipe->LastRunError(), toolnames::ToolPathText(request.Tool))));
    return 0;
  }
  const JobId id = ++lastId_;
  PendingFile* output = Starting.Output.get();
  Job job(kind, Starting.CommandLine, output ? output->Target() : std::string(),
          output ? output->Temporary() : std::string(), Starting.Name);
  Into.Job.emplace(Active{id,
                          std::move(job),
                          std::move(Starting.Output),
                          std::move(Starting.Staging),
                          std::nullopt,
                          Starting.Position,
                          {},
                          false,
                          false,
                          std::move(Starting.Aside),
                          Starting.Scripts});
  // A batch's job ends as soon as its tool has; a single job keeps to its
  // pipe's poll, which reads on for a while what the tool's tree still writes.
  // A Pack, whose tool runs for a tenth of a second, ends as a batch's job
  // does: at the 250 ms poll 300 scripts took 2.9 times the tool alone. So
  // does Contents, whose table shows only at its end.
  if (batch_ || kind == JobKind::Pack || kind == JobKind::List) Into.WatchEnd(window_);
  // A batch's progress takes the status bar.
  JobStart start{kind,
                 std::string(),
                 batch_ ? std::string() : Job::StartText(kind),
                 request.Tool,
                 Into.Job->Job.OutputFile(),
                 batch_ && batch_->AtOnce() > 1,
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
    Launching starting = std::move(*slot->Starting);
    slot->Starting.reset();
    const int32_t result = slot->Pipe->Run(starting.Start->Take());
    starting.Start.reset();
    const std::size_t position = starting.Position;
    if (Launched(*slot, result, std::move(starting)) != 0 || !batch_) return;
    // Its slot is free again, for the next file.
    batch_->Finish(position, false);
    RunBatch();
    return;
  }
}

// A batch job's start under way is waited for (a few tens of milliseconds)
// and its tool ends with everything it started; its files go.
void JobRunner::CancelStart(Slot& Of) {
  if (!Of.Starting) return;
  const std::size_t position = Of.Starting->Position;
  Of.Starting.reset();
  if (batch_) batch_->Finish(position, false);
}

// The job's end.

void JobRunner::TakeOutput(Slot& From) {
  if (!From.Pipe) return;
  const std::string bytes = From.Pipe->GetData();
  if (bytes.empty()) return;
  if (From.Job) From.Job->Sharing.Look(bytes);
  listener_.JobOutput(From.Job ? From.Job->Id : 0, bytes);
}

// How the job's tool ended, as FinishChild found it: its exit code, an exit
// code that could not be read (no success), or the kill button's work.
JobOutcome JobRunner::ChildEndOutcome(Slot& Of, const ShellPipe::ChildEnd& End) const {
  if (!End.Held) return Job::Exited(ShellPipe::NothingHeld, TimeOfDay());
  if (!End.CodeRead) return Job::CodeUnread(End.ReadError, TimeOfDay());
  if (!Of.Job) return Job::Exited(End.ExitCode, TimeOfDay());
  if (End.ExitCode != 0) Of.Job->Sharing.Code(static_cast<uint32_t>(End.ExitCode));
  if (Of.Job->Job.KilledByButton()) return Job::Killed(End.ExitCode, TimeOfDay());
  // The start-up run's end is a report, not a failure (Job::EndedWith).
  return Of.Job->Job.EndedWith(End.ExitCode, TimeOfDay());
}

// Ends the job the outcome belongs to. A single job whose files would change
// files the user has first asks, from the runner's window (AskReplace): the
// job goes on until then. With no job running (an error after the job's end)
// only the red line is told.
void JobRunner::EndJob(Slot& Of, const JobOutcome& Outcome) {
  if (Of.Job && !batch_ && !Of.Job->Held && Outcome.Succeeded && !ReplaceQuestion(Of).empty()) {
    Of.Job->Held = Outcome;
    PostMessageW(window_, kAskReplaceMessage, 0, 0);
    return;
  }
  CloseJob(Of, Outcome, ReplaceAnswer::Replace);
}

// A pipe error or an exception of the tick: its text in red, and the job ends.
void JobRunner::EndBroken(Slot& Of, const std::string& Text) {
  if (Of.Pipe) Of.Pipe->FinishChild();
  EndJob(Of, Job::Broken(Text));
}

// The question the job's files call for; empty when they change nothing the
// user has, or will be refused anyway (a read-only target).
std::string JobRunner::ReplaceQuestion(const Slot& Of) const {
  const PendingFile* output = Of.Job ? Of.Job->Output.get() : nullptr;
  if (output && output->Compare() == FileChange::Replaces && !IsReadOnlyFile(Widen(output->Target())))
    return Of.Job->Job.Kind() == JobKind::Pack ? PackReplaceQuestion(output->Target(), Of.Job->Scripts)
                                               : ReplaceTextQuestion(output->Target(), output->Source());
  if (UnpackStaging* staging = Of.Job ? Of.Job->Staging.get() : nullptr) {
    const UnpackStaging::Plan plan = staging->Scan();
    if (plan.Replaced > 0 && plan.ReadOnly.empty()) return UnpackReplaceQuestion(plan.Replaced);
  }
  return std::string();
}

// kAskReplaceMessage: the held job's question, then its end. A job stopped
// or ended by an error meanwhile has already been closed. Any loop
// dispatches a posted message, a tick's pass among them: inside a tick, or
// while a box or dialog of the listener's is open, the question waits rather
// than open inside it or over it. Only a single job asks, on the first slot.
void JobRunner::AskReplace() {
  KillTimer(window_, kAskReplaceTimer);
  if (slots_.empty()) return;
  Slot& slot = *slots_.front();
  if (!slot.Job || !slot.Job->Held) return;
  if (Ticking() || !listener_.MayInterrupt()) {
    SetTimer(window_, kAskReplaceTimer, kAskReplaceRetryMs, nullptr);
    return;
  }
  const JobId id = slot.Job->Id;
  const std::string question = ReplaceQuestion(slot);
  ReplaceAnswer answer = ReplaceAnswer::Replace;
  // A Decompile's text can show what differs; an archive is asked about plainly.
  if (const PendingFile* output = slot.Job->Output.get();
      output && !question.empty() && slot.Job->Job.Kind() == JobKind::Decompile)
    answer = listener_.TextReplaceAnswer(id, {question, output->FullTarget(), output->FullTemporary(), output->Target(),
                                              output->Source(), DecompiledCopyName(output->Target())});
  else if (!question.empty())
    answer = listener_.ReplaceAllowed(id, question) ? ReplaceAnswer::Replace : ReplaceAnswer::Keep;
  if (slots_.empty() || !slot.Job || slot.Job->Id != id || !slot.Job->Held) return;  // stopped, or closed, meanwhile
  CloseJob(slot, *slot.Job->Held, answer);
}

// The job's files in place (or gone), then its outcome told.
void JobRunner::CloseJob(Slot& Of, JobOutcome Told, ReplaceAnswer Answer) {
  if (!Of.Job) {
    if (!Told.Line.empty()) listener_.RunnerLine(Told.Line, std::string());
    return;
  }
  const JobId id = Of.Job->Id;
  const std::size_t position = Of.Job->Position;
  Told = PutOutputInPlace(*Of.Job, Told, Answer);
  const bool sharing = Of.Job->Sharing.Seen();
  Of.StopWatchingEnd();
  Of.Job.reset();
  listener_.JobEnded(id, Told);
  if (batch_) BatchJobEnded(position, Told.Succeeded, sharing);
}

// On success the job's files go in; whatever is not put in place is removed
// with its owner here. Answer: whether files that differ may be replaced
// (KeepAndSave: a Decompile's text goes beside NAME.txt instead).
JobOutcome JobRunner::PutOutputInPlace(Active& Ended, const JobOutcome& Told, ReplaceAnswer Answer) {
  const bool replace = Answer == ReplaceAnswer::Replace;
  std::unique_ptr<PendingFile> output = std::move(Ended.Output);
  const std::unique_ptr<UnpackStaging> staging = std::move(Ended.Staging);
  if (!Told.Succeeded) return Told;
  if (Ended.Job.Kind() == JobKind::Compile && Ended.Aside) RecycleOld(*Ended.Aside);
  if (output) {
    const FileChange change = output->Compare();
    if (change == FileChange::Same) return Told;
    if (change == FileChange::Replaces && HoldUntilBatchEnd(output, Ended.Position)) return Told;
    const bool beside = change == FileChange::Replaces && Answer == ReplaceAnswer::KeepAndSave;
    if (change == FileChange::Replaces && !replace && !beside)
      return Ended.Job.Kind() == JobKind::Pack ? Job::PackKept(output->Target(), TimeOfDay())
                                               : Job::Kept(output->Target(), TimeOfDay());
    const std::string written = beside ? DecompiledCopyName(output->Target()) : output->Target();
    const uint32_t error = beside ? output->CommitAs(written) : output->Commit();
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
  if (batch_) batch_->Stop();
  for (const auto& slot : slots_) {
    CancelStart(*slot);
    if (!slot->Job || !slot->Pipe) continue;
    TakeOutput(*slot);  // what the tool wrote before it was stopped
    slot->Pipe->FinishChild(0);
    EndJob(*slot, Job::Stopped(TimeOfDay()));
  }
  if (batch_ && Running() == 0) EndBatch();
}

// The runner's window.

LRESULT JobRunner::WindowProc(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case kRunBatchMessage:
      RunBatch();
      return 0;
    case kAskReplaceMessage:
      AskReplace();
      return 0;
    case kAskBatchEndMessage:
      AskBatchEnd();
      return 0;
    case kChildStartedMessage:
      ChildStarted(LParam);
      return 0;
    case kChildEndedMessage:
      if (Slot* slot = SlotOf(static_cast<JobId>(LParam)); slot && slot->Pipe && !slot->Pipe->Ticking())
        slot->Pipe->PollNow();
      return 0;
    case WM_TIMER:
      if (WParam == kAskReplaceTimer) AskReplace();
      if (WParam == kAskBatchEndTimer) AskBatchEnd();
      if (WParam == kEndInputTimer) CloseInputsOnceTaken();
      if (WParam == kStillRunningTimer) {
        KillTimer(window_, kStillRunningTimer);
        const Active* job = slots_.empty() || !slots_.front()->Job ? nullptr : &*slots_.front()->Job;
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
