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
// the status bar when one was. Start-up reports neither a refusal nor a
// failure. Output, a Decompile's temporary file, goes with the job.
void Form1::StartJob(JobKind Kind, const tolvane::JobCommand& Command, std::unique_ptr<PendingFile> Output) {
  if (Command.Refused) {
    if (Kind != JobKind::Startup) ShowMessage(Command.Refusal, kTitle, 0);
    return;
  }
  if (!pipe_ || job_) return;
  const int32_t result = pipe_->Run(Command.CommandLine);
  if (result != ShellPipe::RunStarted) {
    if (RunFailed(result) && Kind != JobKind::Startup) LogMessage(Job::NotStartedLine(Kind));
    return;
  }
  job_.emplace(Kind, Command.CommandLine, Output ? Output->Target() : std::string(),
               Output ? Output->Temporary() : std::string());
  jobOutput_ = std::move(Output);
  const std::string startText = Job::StartText(Kind);
  if (!startText.empty()) SetStatusText(startText);

  // A button that loses the focus by being disabled would leave the keyboard
  // nowhere: the log (where the output arrives, and Esc stops) takes it.
  HWND focus = GetFocus();
  if (focus && ctl::IsJobButton(GetDlgCtrlID(focus)) && IsChild(hwnd_, focus)) {
    focusBeforeJob_ = focus;
    SetFocus(Control(ctl::rtfOut));
  }
  UpdateJobControls();
}

// Ends the job the outcome belongs to: a Decompile's output replaces its
// NAME.txt only on success (else its temporary goes), the buttons come back,
// the list is read again, and the outcome is told. With no job running
// (an error after the job's end) only the red line is written.
void Form1::EndJob(const tolvane::JobOutcome& Outcome) {
  const bool running = job_.has_value();
  tolvane::JobOutcome told = Outcome;
  if (std::unique_ptr<PendingFile> output = std::move(jobOutput_); output && told.Succeeded) {
    if (const uint32_t error = output->Commit()) told = Job::NotReplaced(output->Target(), error, TimeOfDay());
  }
  job_.reset();
  if (running) {
    UpdateJobControls();
    if (focusBeforeJob_ && GetFocus() == Control(ctl::rtfOut) && IsWindowEnabled(focusBeforeJob_))
      SetFocus(focusBeforeJob_);
    focusBeforeJob_ = nullptr;
    RefreshFileList();
  }
  if (!told.Line.empty()) LogMessage(told.Line);
  if (running) SetStatusText(told.Status);
}

// The job buttons (Job.h) and Job > Stop follow whether a job runs.
void Form1::UpdateJobControls() {
  const tolvane::JobButtons buttons = tolvane::JobButtonStates(job_.has_value(), IsOptionSelected(ctl::Option1));
  EnableWindow(Control(ctl::Command1), buttons.Decompile);
  EnableWindow(Control(ctl::Command2), buttons.Compile);
  EnableWindow(Control(ctl::Command4), buttons.Unpack);
  if (HMENU bar = GetMenu(hwnd_)) EnableMenuItem(bar, menu::stop, MF_BYCOMMAND | (job_ ? MF_ENABLED : MF_GRAYED));
}

// A job button pressed by Enter or a double-click: only when it can be.
void Form1::ClickJobButton(int Id) {
  HWND button = Control(Id);
  if (button && IsWindowEnabled(button)) OnCommand(Id, BN_CLICKED, button);
}

// A file the tool cannot be given by a name it reads exactly (ToolNames.h):
// says so and runs nothing.
bool Form1::NameRefused(const toolnames::PassedName& Name) {
  if (!Name.Refused) return false;
  ShowMessage(Name.Refusal, kTitle, 0);
  return true;
}

// A name field holding a device name: says so and runs nothing.
bool Form1::DeviceNameRefused(const char* Field, const std::string& Text) {
  if (!tolvane::IsDeviceName(Text)) return false;
  ShowMessage(tolvane::DeviceNameRefusal(Field, Text), kTitle, 0);
  return true;
}

// Decompile job (tab "Decompile").
void Form1::Command1_Click() {
  if (job_) return;
  const std::string tool = GetText(ctl::Text4);
  const std::string qbText = GetText(ctl::Text1);
  const std::string txtText = GetText(ctl::Text2);
  const std::string qbName = tolvane::NameAsTyped(qbText, ".qb");
  const std::string txtName = tolvane::NameAsTyped(txtText, ".txt");
  if (qbName.empty() || txtName.empty()) {
    ShowMessage("No file to DeCompile", kTitle, 0);
  } else if (tolvane::NamesNoProgram(tool)) {
    ShowMessage(tolvane::kNoToolRefusal, kTitle, 0);
  } else if (!DeviceNameRefused("qb file name", qbText) && !DeviceNameRefused("txt file name", txtText)) {
    // The tool reads the script by a name it can receive; cmd.exe itself
    // writes a temporary file, and NAME.txt is replaced only on success.
    const toolnames::PassedName qb = PassToTool(tool, ToolLaunch::ThroughCmd, qbName, ".qb", NameUse::ReadOnly);
    if (!NameRefused(qb)) {
      auto output = std::make_unique<PendingFile>(txtName + ".txt");
      const tolvane::JobCommand command = tolvane::DecompileCommand(tool, qb.Text, GetText(ctl::Combo1), txtName,
                                                                    SystemDirectory(), output->Temporary());
      StartJob(JobKind::Decompile, command, std::move(output));
    }
  }
  // On every path, the message box's included: start-up restores it.
  settings_.SaveSetting(appName_, ToolSetting::Section, ToolSetting::Key, tool);
}

// Compile job (tab "Compile").
void Form1::Command2_Click() {
  if (job_) return;
  const std::string txtText = GetText(ctl::Text3);
  const std::string txtName = tolvane::NameAsTyped(txtText, ".txt");
  if (txtName.empty()) {
    ShowMessage("No file to Compile", kTitle, 0);
    return;
  }
  if (tolvane::NamesNoProgram(GetText(ctl::Text4))) {
    ShowMessage(tolvane::kNoToolRefusal, kTitle, 0);
    return;
  }
  if (DeviceNameRefused("file name to compile", txtText)) return;
  const std::string tool = GetText(ctl::Text4);
  const toolnames::PassedName txt = PassToTool(tool, ToolLaunch::ThroughCmd, txtName, ".txt", NameUse::NamesOutput);
  if (NameRefused(txt)) return;
  StartJob(JobKind::Compile, tolvane::CompileCommand(tool, txt.Text, SystemDirectory()));
}

// Unpack job (tab "UnPack"): the tool itself is the child; only a device
// name is refused.
void Form1::Command4_Click() {
  if (job_) return;
  const std::string archive = GetText(ctl::Text5);
  if (DeviceNameRefused("archive name", archive)) return;
  const std::string tool = GetText(ctl::Text4);
  const toolnames::PassedName prx = PassToTool(tool, ToolLaunch::Direct, archive, "", NameUse::ReadOnly);
  if (NameRefused(prx)) return;
  StartJob(JobKind::Unpack, tolvane::UnpackCommand(tool, prx.Text));
}

// Job > Stop (Esc): this window's job and everything it started end at once
// (the pipe's job object), and nothing else.
void Form1::stop_Click() {
  if (!job_ || !pipe_) return;
  LogPipeOutput();  // what the tool wrote before it was stopped
  pipe_->FinishChild(0);
  EndJob(Job::Stopped(TimeOfDay()));
}

// Process killer, for a tool that hangs outside this window: the processes
// the tool's name finds (JFindProcID.h) are listed in one question, and ended
// only on Yes. A job whose child (or the tool under its cmd.exe) ends this
// way finishes through the pipe's own polling, as a failure.
void Form1::Command6_Click() {
  const std::vector<ToolProcess> found = FindToolProcesses(GetText(ctl::Text4));
  if (found.empty()) return;
  std::vector<ProcessMatch> listed;
  for (const ToolProcess& process : found) listed.push_back({process.Id, process.Name});
  if (!AskYesNo(EndProcessesQuestion(listed))) return;
  LogMessage(EndedProcessesLine(EndProcesses(found), found.size()));
}

std::int32_t Form1::JFindProcID(const std::string& sExeName, bool bKillIt) {
  return ::JFindProcID(sExeName, bKillIt);
}
