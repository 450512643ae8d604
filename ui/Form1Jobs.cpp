// Form1: the three jobs, Stop, and the process killer.
//
// A job only starts the tool: its output, its end and any pipe error come
// back later through the pipe events (Form1Log.cpp), which end it. One job
// runs at a time (Job.h): the job buttons are disabled while it runs.
#include "JFindProcID.h"

#include "Form1.h"

#include <utility>
#include <vector>

#include "CommandLine.h"
#include "ControlIds.h"
#include "NameField.h"
#include "ProcessMatch.h"
#include "SystemPaths.h"
#include "ToolNames.h"
#include "WinText.h"

using tolvane::Job;
using tolvane::JobKind;

namespace {
bool RunFailed(int32_t Result) { return Result == ShellPipe::RunNoPipes || Result == ShellPipe::RunNoProcess; }

using toolnames::NameUse;
using toolnames::PassToTool;
using toolnames::ToolLaunch;
}  // namespace

// Runs a job's command line, or shows why it was refused, and reports the
// start: the job's red line when no child could be started, its start text in
// the status bar and its first red line, naming the script or archive, when
// one was. Start-up reports neither a refusal nor a failure. Output, a
// Decompile's temporary file, and Staging, an Unpack's temporary folder (the
// tool's current directory), go with the job; Name is what the job works on
// (the script's name, or the archive).
void Form1::StartJob(JobKind Kind, const tolvane::JobCommand& Command, std::unique_ptr<PendingFile> Output,
                     std::unique_ptr<UnpackStaging> Staging, const std::string& Name) {
  if (Command.Refused) {
    if (Kind != JobKind::Startup) Refuse(Command.Refusal);
    return;
  }
  if (!pipe_ || job_) return;
  const int32_t result = pipe_->Run(Command.CommandLine, Staging ? Staging->Path() : std::string());
  if (result != ShellPipe::RunStarted) {
    if (RunFailed(result) && Kind != JobKind::Startup) LogMessage(Job::NotStartedLine(Kind));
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
  const std::string startText = Job::StartText(Kind);
  if (!startText.empty()) SetStatusText(startText);
  DisableForJob();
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
  StartDecompile(GetText(ctl::Text1), GetText(ctl::Text2));
  // On every path, the message box's included: start-up restores it.
  settings_.SaveSetting(appName_, ToolSetting::Section, ToolSetting::Key, GetText(ctl::Text4));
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
    // The tool reads the script by a name it can receive; cmd.exe itself
    // writes a temporary file, and NAME.txt is replaced only on success.
    const toolnames::PassedName qb = PassToTool(tool, ToolLaunch::ThroughCmd, qbName, ".qb", NameUse::ReadOnly);
    if (!NameRefused(qb)) {
      auto output = std::make_unique<PendingFile>(tolvane::ReplacedFile(JobKind::Decompile, TxtText), qbName + ".qb");
      if (output->Error()) return NotWritable(output->Target(), output->Error());
      const tolvane::JobCommand command = tolvane::DecompileCommand(tool, qb.Text, GetText(ctl::Combo1), txtName,
                                                                    SystemDirectory(), output->Temporary());
      StartJob(JobKind::Decompile, command, std::move(output), nullptr, qbName);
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
  const toolnames::PassedName txt = PassToTool(tool, ToolLaunch::ThroughCmd, txtName, ".txt", NameUse::NamesOutput);
  if (NameRefused(txt)) return;
  StartJob(JobKind::Compile, tolvane::CompileCommand(tool, txt.Text, SystemDirectory()), nullptr, nullptr, txtName);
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
  const bool found = !archive.empty() && GetFileAttributesW(Widen(archive).c_str()) != INVALID_FILE_ATTRIBUTES;
  const std::string fullArchive = found ? FullPath(archive) : std::string();
  const toolnames::PassedName prx =
      PassToTool(tool, ToolLaunch::Direct, fullArchive.empty() ? archive : fullArchive, "", NameUse::ReadOnly);
  if (NameRefused(prx)) return;
  auto staging = std::make_unique<UnpackStaging>(CurrentDirectory());
  if (staging->Error()) return NotWritable("the unpacked files", staging->Error());
  StartJob(JobKind::Unpack, tolvane::UnpackCommand(tool, prx.Text), nullptr, std::move(staging), archive);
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
// only on Yes; when there are none, the log says so. A job whose child (or
// the tool under its cmd.exe) ends this way finishes through the pipe's own
// polling, as a failure.
void Form1::Command6_Click() {
  const std::vector<ToolProcess> found = FindToolProcesses(GetText(ctl::Text4));
  if (found.empty()) return LogMessage(NoProcessLine(GetText(ctl::Text4)));
  std::vector<ProcessMatch> listed;
  for (const ToolProcess& process : found) listed.push_back({process.Id, process.Name});
  if (!AskYesNo(EndProcessesQuestion(listed))) return;
  LogMessage(EndedProcessesLine(EndProcesses(found), found.size()));
}

std::int32_t Form1::JFindProcID(const std::string& sExeName, bool bKillIt) { return ::JFindProcID(sExeName, bKillIt); }
