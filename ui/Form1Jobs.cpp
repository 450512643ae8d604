// Form1: the three jobs, Stop, and the process killer.
//
// A job only starts the tool: its output, its end and any pipe error come
// back later through the pipe events (Form1Log.cpp), which end it. One job
// runs at a time (Job.h): the job buttons are disabled while it runs.
//
// Every job finds its tool the same way (ToolNames.h) before anything runs,
// and starts what it found: a program itself, a batch file through cmd.exe
// (CommandLine.h). A Decompile's tool writes its standard output straight
// into the job's temporary file (by handle), so the exit code the job tells
// is the tool's own, whatever a shell would make of it.
#include "JFindProcID.h"

#include "Form1.h"

#include <utility>
#include <vector>

#include "CommandLine.h"
#include "ControlIds.h"
#include "FileDialog.h"
#include "NameField.h"
#include "ProcessMatch.h"
#include "SystemError.h"
#include "SystemPaths.h"
#include "ToolNames.h"
#include "WinText.h"

using tolvane::Job;
using tolvane::JobKind;

namespace {
bool RunFailed(int32_t Result) { return Result == ShellPipe::RunNoPipes || Result == ShellPipe::RunNoProcess; }

using toolnames::NameUse;
using toolnames::PassToTool;

// The longest current folder a child can be started in: process creation
// takes a current directory of at most MAX_PATH characters with its trailing
// backslash and final null, and this program (not long-path aware) names its
// files by paths of that size too.
constexpr std::size_t kLongestJobFolder = MAX_PATH - 2;

// The system's message for a start that failed, with the tool in the place
// of its "%1" ("Bad EXE format for %1.").
std::string StartFailure(uint32_t Error, const std::string& Tool) {
  std::string text = SystemErrorText(Error);
  const std::size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, Tool);
  return text;
}

// The temporary file a Decompile's tool writes, opened for the tool's
// standard output; shared for reading and deleting
// (the file is renamed over NAME.txt while a process ended a moment ago may
// still hold it).
UniqueHandle OpenForTool(const std::string& File) {
  const std::string full = FullPath(File);
  return UniqueHandle(CreateFileW(Widen(full.empty() ? File : full).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}
}  // namespace

// The tool named by ToolText as the jobs start it, by full path; empty, after
// a red line that says why, when it cannot be run: not found, or the current
// folder is too long for any child to start in.
std::string Form1::FindTool(const std::string& ToolText) {
  const std::string folder = CurrentDirectory();
  if (Widen(folder).size() > kLongestJobFolder) {
    LogMessage("The folder " + folder + " is " + std::to_string(Widen(folder).size()) +
               " characters long; a tool can be run only in a folder of at most " +
               std::to_string(kLongestJobFolder) + " characters. Nothing was run.");
    return std::string();
  }
  const std::string tool = toolnames::ToolPathText(ToolText);
  const std::string path = toolnames::ResolveTool(tool);
  if (path.empty()) LogMessage(toolnames::ToolNotFoundLine(tool, folder));
  return path;
}

// The tool once, without arguments, when the window opens: a job like the
// others, whose output and end come back through the pipe events. An empty
// tool field runs nothing and says nothing.
void Form1::RunToolAtStartup() {
  const std::string tool = GetText(ctl::Text4);
  if (tolvane::NamesNoProgram(tool)) return;
  const std::string path = FindTool(tool);
  if (!path.empty())
    StartJob(JobKind::Startup, tool, tolvane::StartupCommand(path, SystemDirectory()), nullptr, nullptr,
             WantedExeName(toolnames::ToolPathText(tool)));
}

void Form1::SaveTool(const std::string& ToolText) {
  settings_.SaveSetting(appName_, ToolSetting::Section, ToolSetting::Key, ToolText);
}

// Runs a job's command line, or shows why it was refused, and reports the
// start: the job's red line with the system's reason when no child could be
// started, its start text in the status bar and its first red line, naming
// the script or archive, when one was. Start-up reports no refusal. Output, a
// Decompile's temporary file, goes with the job and takes the tool's standard
// output; Staging, an Unpack's temporary folder, is the tool's current
// directory; Name is what the job works on (the script's name, or the
// archive). ToolText, the tool as the "Exe" field gave it when the job began,
// is saved by a Compile or Unpack that runs (a Decompile saves it on every
// path itself).
void Form1::StartJob(JobKind Kind, const std::string& ToolText, const tolvane::JobCommand& Command,
                     std::unique_ptr<PendingFile> Output, std::unique_ptr<UnpackStaging> Staging,
                     const std::string& Name) {
  if (Command.Refused) {
    if (Kind != JobKind::Startup) Refuse(Command.Refusal);
    return;
  }
  if (!pipe_ || job_) return;
  ShellPipe::RunOptions options;
  if (Staging) options.CurrentDir = Staging->Path();
  UniqueHandle outputFile;
  if (Output) {
    outputFile = OpenForTool(Output->Temporary());
    if (!outputFile) {
      LogMessage(Job::NotStartedLine(Kind, StartFailure(GetLastError(), Output->Temporary())));
      return;
    }
    options.StdOutput = outputFile.get();
  }
  const int32_t result = pipe_->Run(Command.CommandLine, options);
  outputFile.reset();  // the tool holds its own
  if (result != ShellPipe::RunStarted) {
    if (RunFailed(result))
      LogMessage(Job::NotStartedLine(Kind, StartFailure(pipe_->LastRunError(), toolnames::ToolPathText(ToolText))));
    return;
  }
  job_.emplace(Kind, Command.CommandLine, Output ? Output->Target() : std::string(),
               Output ? Output->Temporary() : std::string(), Name);
  jobOutput_ = std::move(Output);
  unpackStaging_ = std::move(Staging);
  if (Kind != JobKind::Startup) {
    const std::string input = Kind == JobKind::Decompile ? Name + ".qb" : Kind == JobKind::Compile ? Name + ".txt" : Name;
    LogMessage(Job::StartLine(Kind, input, job_->OutputFile(), TimeOfDay()));
  }
  if (Kind == JobKind::Compile || Kind == JobKind::Unpack) SaveTool(ToolText);
  const std::string startText = Job::StartText(Kind);
  if (!startText.empty()) SetStatusText(startText);
  DisableForJob();
}

// How the job's tool ended, as FinishChild found it: its exit code, an exit
// code that could not be read (no success), or the kill button's work.
tolvane::JobOutcome Form1::ChildEndOutcome(const ShellPipe::ChildEnd& End) {
  if (!End.Held) return Job::Exited(ShellPipe::NothingHeld, TimeOfDay());
  if (!End.CodeRead) return Job::CodeUnread(End.ReadError, TimeOfDay());
  if (job_ && job_->KilledByButton()) return Job::Killed(End.ExitCode, TimeOfDay());
  // The start-up run's end is a report, not a failure (Job::EndedWith).
  return job_ ? job_->EndedWith(End.ExitCode, TimeOfDay()) : Job::Exited(End.ExitCode, TimeOfDay());
}

// Ends the job the outcome belongs to: a job's files take the place of the
// user's only on success (else they go), the buttons come back, the list is
// read again, and the outcome is told. A single job whose files would change
// files the user has first asks, from the window's loop (Form1Replace.cpp):
// the job goes on until then. With no job running (an error after the job's
// end) only the red line is written.
void Form1::EndJob(const tolvane::JobOutcome& Outcome) {
  if (job_ && !batch_ && !heldOutcome_ && Outcome.Succeeded && !ReplaceQuestion().empty()) {
    heldOutcome_ = Outcome;
    PostMessageW(hwnd_, kAskReplaceMessage, 0, 0);
    return;
  }
  CloseJob(Outcome, true);
}

// A job or a batch starts: the job buttons are disabled, and one that had
// the focus would leave the keyboard nowhere: the log (where the output
// arrives, and Esc stops) takes it.
void Form1::DisableForJob() {
  HWND focus = GetFocus();
  if (focus && ctl::IsJobButton(GetDlgCtrlID(focus)) && IsChild(hwnd_, focus)) {
    focusBeforeJob_ = focus;
    SetFocus(Control(ctl::rtfOut));
  }
  UpdateJobControls();
}

// It has ended: the buttons come back, the one that had the focus gets it
// back (unless the user has moved it meanwhile), and the list is read again
// for the files the jobs wrote.
void Form1::EnableAfterJob() {
  UpdateJobControls();
  if (focusBeforeJob_ && GetFocus() == Control(ctl::rtfOut) && IsWindowEnabled(focusBeforeJob_))
    SetFocus(focusBeforeJob_);
  focusBeforeJob_ = nullptr;
  RefreshFileList();
}

// The job buttons (Job.h) and the Job menu follow whether a job or a batch
// runs.
void Form1::UpdateJobControls() {
  const tolvane::JobButtons buttons = tolvane::JobButtonStates(JobRunning(), IsOptionSelected(ctl::Option1));
  EnableWindow(Control(ctl::Command1), buttons.Decompile);
  EnableWindow(Control(ctl::Command2), buttons.Compile);
  EnableWindow(Control(ctl::Command4), buttons.Unpack);
  if (HMENU bar = GetMenu(hwnd_)) UpdateBatchMenu(bar);
}

// A job button pressed by Enter or a double-click: only when it can be.
void Form1::ClickJobButton(int Id) {
  HWND button = Control(Id);
  // As the button's own click: through the window, which puts it off while a tick runs.
  if (button && IsWindowEnabled(button))
    SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(Id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// A file the tool cannot be given by a name it reads exactly (ToolNames.h):
// says so and runs nothing.
bool Form1::NameRefused(const toolnames::PassedName& Name) {
  if (!Name.Refused) return false;
  Refuse(Name.Refusal);
  return true;
}

// A name field holding a device name: says so and runs nothing.
bool Form1::DeviceNameRefused(const char* Field, const std::string& Text) {
  if (!tolvane::IsDeviceName(Text)) return false;
  Refuse(tolvane::DeviceNameRefusal(Field, Text));
  return true;
}

// Why a job does not run: a message box for a click; in a batch, which must
// not wait for the user at each refused name, a red line in the log (the
// name then counts as failed).
void Form1::Refuse(const std::string& Text) {
  if (batch_)
    LogMessage(Text);
  else
    ShowMessage(Text, kTitle, 0);
}

// Decompile job (tab "Decompile").
void Form1::Command1_Click() {
  if (JobRunning()) return;
  // Read now: a refusal's message box may outlast the window, whose field
  // then reads empty.
  const std::string tool = GetText(ctl::Text4);
  StartDecompile(GetText(ctl::Text1), GetText(ctl::Text2));
  // On every path, the message box's included: start-up restores it.
  SaveTool(tool);
}

// The Decompile of QbText into TxtText as the name fields would hold them,
// for a click and for each name of a batch alike.
void Form1::StartDecompile(const std::string& QbText, const std::string& TxtText) {
  const std::string tool = GetText(ctl::Text4);
  const std::string qbName = tolvane::NameAsTyped(QbText, ".qb");
  const std::string txtName = tolvane::NameAsTyped(TxtText, ".txt");
  if (qbName.empty() || txtName.empty()) {
    Refuse("No file to DeCompile");
  } else if (tolvane::NamesNoProgram(tool)) {
    Refuse(tolvane::kNoToolRefusal);
  } else if (!DeviceNameRefused(tolvane::kQbField, QbText) && !DeviceNameRefused(tolvane::kTxtField, TxtText)) {
    const std::string path = FindTool(tool);
    if (path.empty()) return;
    // The tool reads the script by a name it can receive; its output goes
    // into a temporary file, and NAME.txt is replaced only on success.
    const toolnames::PassedName qb = PassToTool(path, qbName, ".qb", NameUse::ReadOnly);
    if (!NameRefused(qb)) {
      auto output = std::make_unique<PendingFile>(tolvane::ReplacedFile(JobKind::Decompile, TxtText), qbName + ".qb");
      if (output->Error()) return NotWritable(output->Target(), output->Error());
      const tolvane::JobCommand command =
          tolvane::DecompileCommand(path, qb.Text, GetText(ctl::Combo1), txtName, SystemDirectory());
      if (command.Refused) return Refuse(command.Refusal);
      StartJob(JobKind::Decompile, tool, command, std::move(output), nullptr, qbName);
    }
  }
}

// Compile job (tab "Compile").
void Form1::Command2_Click() {
  if (JobRunning()) return;
  StartCompile(GetText(ctl::Text3));
}

void Form1::StartCompile(const std::string& TxtText) {
  const std::string txtName = tolvane::NameAsTyped(TxtText, ".txt");
  if (txtName.empty()) {
    Refuse("No file to Compile");
    return;
  }
  if (tolvane::NamesNoProgram(GetText(ctl::Text4))) {
    Refuse(tolvane::kNoToolRefusal);
    return;
  }
  if (DeviceNameRefused(tolvane::kCompileField, TxtText)) return;
  const std::string tool = GetText(ctl::Text4);
  const std::string path = FindTool(tool);
  if (path.empty()) return;
  const toolnames::PassedName txt = PassToTool(path, txtName, ".txt", NameUse::NamesOutput);
  if (NameRefused(txt)) return;
  StartJob(JobKind::Compile, tool, tolvane::CompileCommand(path, txt.Text, SystemDirectory()), nullptr, nullptr,
           txtName);
}

// Unpack job (tab "UnPack"): the tool itself is the child; only a device
// name is refused. It extracts into a temporary folder (UnpackStaging.h),
// its current directory, so it is given the archive by full path; a name
// that names no file goes as typed, and the tool's message names it so.
void Form1::Command4_Click() {
  if (JobRunning()) return;
  const std::string archive = GetText(ctl::Text5);
  if (DeviceNameRefused(tolvane::kArchiveField, archive)) return;
  const std::string tool = GetText(ctl::Text4);
  if (tolvane::NamesNoProgram(tool)) return Refuse(tolvane::kNoToolRefusal);
  const std::string path = FindTool(tool);
  if (path.empty()) return;
  const bool found = !archive.empty() && GetFileAttributesW(Widen(archive).c_str()) != INVALID_FILE_ATTRIBUTES;
  const std::string fullArchive = found ? FullPath(archive) : std::string();
  const toolnames::PassedName prx = PassToTool(path, fullArchive.empty() ? archive : fullArchive, "", NameUse::ReadOnly);
  if (NameRefused(prx)) return;
  auto staging = std::make_unique<UnpackStaging>(CurrentDirectory());
  if (staging->Error()) return NotWritable("the unpacked files", staging->Error());
  StartJob(JobKind::Unpack, tool, tolvane::UnpackCommand(path, prx.Text, SystemDirectory()), nullptr, std::move(staging),
           archive);
}

// Job > Stop (Esc): this window's job and everything it started end at once
// (the pipe's job object), and nothing else; a batch ends with it.
void Form1::stop_Click() {
  if (batch_) batch_->Stop();
  if (batch_ && !job_) return EndBatch();  // between two of its jobs
  if (!job_ || !pipe_) return;
  LogPipeOutput();  // what the tool wrote before it was stopped
  pipe_->FinishChild(0);
  EndJob(Job::Stopped(TimeOfDay()));
}

// Process killer, for a tool that hangs outside this window: the processes
// the tool's name finds (JFindProcID.h) are listed in one question, and ended
// only on Yes; when there are none, the log says so. A job whose tool ends
// this way finishes through the pipe's own polling, as a failure whose line
// says the kill button ended it.
void Form1::Command6_Click() {
  const std::vector<ToolProcess> found = FindToolProcesses(toolnames::ToolPathText(GetText(ctl::Text4)));
  if (found.empty()) return LogMessage(NoProcessLine(toolnames::ToolPathText(GetText(ctl::Text4))));
  std::vector<ProcessMatch> listed;
  for (const ToolProcess& process : found) listed.push_back({process.Id, process.Name});
  if (!AskYesNo(EndProcessesQuestion(listed))) return;
  const uint32_t jobTool = job_ && pipe_ ? pipe_->ChildProcessId() : 0;
  LogMessage(EndedProcessesLine(EndProcesses(found), found.size()));
  for (const ToolProcess& process : found)
    if (jobTool != 0 && process.Id == jobTool && job_) job_->MarkKilledByButton();
}

// "Browse..." (tab "Exe"): the system's open dialog for a program, starting
// in the folder of the tool the field names now; the chosen path fills the
// field (saved when a job runs it, as a typed one is).
void Form1::Command7_Click() {
  FileDialogRequest request;
  request.Title = L"Choose the Script Tool";
  request.Filter = L"Programs (*.exe;*.com;*.bat;*.cmd)\0*.exe;*.com;*.bat;*.cmd\0All files (*.*)\0*.*\0";
  const std::string current = toolnames::ResolveTool(toolnames::ToolPathText(GetText(ctl::Text4)));
  if (!current.empty()) {
    const std::wstring path = Widen(current);
    const std::size_t name = path.find_last_of(L"\\/");
    request.Folder = path.substr(0, name);
    request.Initial = path.substr(name + 1);
  }
  const FileDialogAnswer answer = ChooseFileToOpen(hwnd_, request);
  if (!answer.Path.empty()) SetText(ctl::Text4, Narrow(answer.Path));
}

std::int32_t Form1::JFindProcID(const std::string& sExeName, bool bKillIt) { return ::JFindProcID(sExeName, bKillIt); }
