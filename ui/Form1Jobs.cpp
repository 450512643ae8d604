// Form1: the three jobs, Stop, and the process killer.
//
// The window asks its runner (JobRunner.h) for a job with the name fields'
// texts, and shows what the runner tells: the start, the output (Form1Log.cpp),
// the end, the question before the user's files are replaced. One job runs
// at a time: the job buttons are disabled while it runs.
#include "services/SystemServices.h"

#include "ui/Form1.h"

#include <vector>

#include "base/Base.h"
#include "core/kill/ProcessMatch.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

// The tool once, without arguments, when the window opens: a job like the
// others, whose output and end come back through the runner.
void Form1::RunToolAtStartup() { runner_.Start({JobKind::Startup, GetText(ctl::toolField)}); }

void Form1::SaveTool(const std::string& ToolText) {
  settings_.SaveSetting(appName_, ToolSetting::Section, ToolSetting::Key, ToolText);
}

// A job has started: its first red line, naming the script or archive, its
// start text in the status bar, the job buttons disabled, the input line
// open to its tool. The tool, as the
// "Exe" field gave it when the job began, is saved by a Compile or Unpack
// (a Decompile saves it on every path itself, OnDecompileClicked).
void Form1::JobStarted(JobId Id, const JobStart& Start) {
  logPanel_.ForgetWhenJoined();  // an ended batch's status, had its blocks not joined yet
  compileOnSave_.OnJobStarted(Id, Start);
  if (Start.Apart)
    logPanel_.KeepApart(Id, Start.Line);  // shown as one block at its end
  else if (!Start.Line.empty())
    LogMessage(Start.Line);
  logPanel_.JobStarts();  // F4 goes to the first error of this job's output
  problems_.JobStarted(Id, runner_.InBatch(), Start.Apart, logPanel_.Feed().View().LinesEnded(), Start.What);
  if (Start.Kind == JobKind::Compile || Start.Kind == JobKind::Unpack || Start.Kind == JobKind::Pack ||
      Start.Kind == JobKind::List)
    SaveTool(Start.Tool);
  if (Start.Kind == JobKind::List) logPanel_.KeepForContents(Id);  // its table at its end
  if (!Start.Status.empty()) SetStatusText(Start.Status);
  inputLine_.JobStarted(Id);
  // A batch's controls went when it began.
  if (!runner_.InBatch()) DisableForJob();
}

// A job has ended: the controls back and the list read again (a batch keeps
// them as they are until its end: reading a folder of 300 scripts again
// after each job would cost more than the jobs), then its red line and status
// (" Failed: 1 error (level1.txt:3)." when its output named places in files;
// a job beside others: its whole block). A batch's progress keeps the bar
// until its summary: with one job at a time each end's " Done." stood there
// for 46 of 55 readings of a 300-script Decompile All.
void Form1::JobEnded(JobId Id, const JobOutcome& Outcome) {
  inputLine_.JobEnded(Id);
  const bool beside = runner_.InBatch();
  if (!runner_.InBatch()) EnableAfterJob();
  const std::uint64_t linesBefore = logPanel_.Feed().View().LinesEnded();
  // Job > Problems reads the job's errors from its lines: now, or once its
  // block has joined the log (the panel's BlockJoined).
  if (!logPanel_.JobEnded(Id, Outcome.Line))
    problems_.JobEnded(Id, logPanel_.Errors(), logPanel_.Feed().View(), linesBefore);
  // A failure whose output named places in files counts them and names the first.
  const std::string errors = Outcome.Status == kFailedStatus ? logPanel_.FailedStatus() : std::string();
  if (!beside) SetStatusText(errors.empty() ? Outcome.Status : errors);
  compileOnSave_.OnJobEnded(Id);  // a script saved meanwhile compiles now
}

// The tool takes no more input: the line says so, End Input is greyed.
void Form1::JobInputEnded(JobId Id) {
  inputLine_.InputEnded(Id);
  UpdateJobControls();
}

// A tool that waits for input, or hangs, when run without arguments would
// otherwise leave the job buttons disabled without a word.
void Form1::JobStillRunning(JobId /*Id*/, const std::string& Status) { SetStatusText(Status); }

// The runner asks from the loop, outside any tick, and never while a box of
// the window's is open (MayInterrupt).
bool Form1::ReplaceAllowed(JobId /*Id*/, const std::string& Question) { return AskYesNo(Question); }

// A tool that came with the folder, before its first job (TrustedTools.h):
// asked as the replace question is, No the default.
bool Form1::FolderToolAllowed(const std::string& Question) { return AskYesNo(Question); }

// Why a job the user asked for does not run: a message box.
void Form1::JobRefused(const std::string& Text) { ShowMessage(Text, kTitle, 0); }

// A job starts: the job buttons are disabled, and one that had
// the focus would leave the keyboard nowhere: the log (where the output
// arrives, and Esc stops) takes it.
void Form1::DisableForJob() {
  HWND focus = GetFocus();
  if (focus && ctl::IsJobButton(GetDlgCtrlID(focus)) && IsChild(hwnd_, focus)) {
    focusBeforeJob_ = focus;
    SetFocus(Control(ctl::logBox));
  }
  UpdateJobControls();
}

// It has ended: the buttons come back, the one that had the focus gets it
// back (unless the user has moved it meanwhile), and the list is read again
// for the files the jobs wrote.
void Form1::EnableAfterJob() {
  UpdateJobControls();
  if (focusBeforeJob_ && GetFocus() == Control(ctl::logBox) && IsWindowEnabled(focusBeforeJob_))
    SetFocus(focusBeforeJob_);
  focusBeforeJob_ = nullptr;
  RefreshFileList();
}

// The job buttons (Job.h) and the Job menu follow whether a job or a batch
// runs.
void Form1::UpdateJobControls() {
  const JobButtons buttons = JobButtonStates(JobRunning(), IsOptionSelected(ctl::qbOption));
  EnableWindow(Control(ctl::decompileButton), buttons.Decompile);
  EnableWindow(Control(ctl::compileButton), buttons.Compile);
  EnableWindow(Control(ctl::unpackButton), buttons.Unpack);
  EnableWindow(Control(ctl::packButton), buttons.Pack);
  EnableWindow(Control(ctl::contentsButton), buttons.Contents);
  if (HMENU bar = GetMenu(hwnd_)) UpdateBatchMenu(bar);
}

// A job button pressed by Enter or a double-click: only when it can be.
void Form1::ClickJobButton(int Id) {
  HWND button = Control(Id);
  // As the button's own click: through the window, which puts it off while a tick runs.
  if (button && IsWindowEnabled(button))
    SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(Id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Decompile job (tab "Decompile").
void Form1::OnDecompileClicked() {
  if (JobRunning()) return;
  // Read now: a refusal's message box may outlast the window, whose field
  // then reads empty.
  const std::string tool = GetText(ctl::toolField);
  runner_.Start(
      {JobKind::Decompile, tool, GetText(ctl::qbNameField), GetText(ctl::txtNameField), GetText(ctl::decompileOption)});
  // On every path, the message box's included: start-up restores it.
  SaveTool(tool);
}

// Compile job (tab "Compile").
void Form1::OnCompileClicked() {
  if (JobRunning()) return;
  runner_.Start({JobKind::Compile, GetText(ctl::toolField), GetText(ctl::compileNameField)});
}

// Unpack job (tab "UnPack"): the archive named by archiveField.
void Form1::OnUnpackClicked() {
  if (JobRunning()) return;
  runner_.Start({JobKind::Unpack, GetText(ctl::toolField), GetText(ctl::archiveField)});
}

// Job > Stop (Esc): this window's job and everything it started end at once
// (the pipe's job object), and nothing else; a batch ends with it.
void Form1::OnStopClicked() { runner_.Stop(); }

// Process killer, for a tool that hangs outside this window: the processes
// the tool's name finds (ProcessFinder.h) are listed in one question, and ended
// only on Yes; when there are none, the log says so. A job whose tool ends
// this way finishes through the pipe's own polling, as a failure whose line
// says the kill button ended it.
void Form1::OnKillClicked() {
  const std::vector<ToolProcess> found = FindToolProcesses(toolnames::ToolPathText(GetText(ctl::toolField)));
  if (found.empty()) return LogMessage(NoProcessLine(toolnames::ToolPathText(GetText(ctl::toolField))));
  std::vector<ProcessMatch> listed;
  for (const ToolProcess& process : found) listed.push_back({process.Id, process.Name});
  if (!AskYesNo(EndProcessesQuestion(listed))) return;
  std::vector<JobId> jobs;  // whose tools are among them
  for (const ToolProcess& process : found)
    if (const JobId job = runner_.JobOfProcess(process.Id)) jobs.push_back(job);
  LogMessage(EndedProcessesLine(EndProcesses(found), found.size()));
  for (const JobId job : jobs) runner_.MarkKilledByButton(job);
}

// "Browse..." (tab "Exe"): the system's open dialog for a program, starting
// in the folder of the tool the field names now; the chosen path fills the
// field (saved when a job runs it, as a typed one is).
void Form1::OnBrowseClicked() {
  FileDialogRequest request;
  request.Title = L"Choose the Script Tool";
  request.Filter = L"Programs (*.exe;*.com;*.bat;*.cmd)\0*.exe;*.com;*.bat;*.cmd\0All files (*.*)\0*.*\0";
  const std::string current = toolnames::ResolveTool(toolnames::ToolPathText(GetText(ctl::toolField)));
  if (!current.empty()) {
    const std::wstring path = Widen(current);
    const std::size_t name = path.find_last_of(L"\\/");
    request.Folder = path.substr(0, name);
    request.Initial = path.substr(name + 1);
  }
  const FileDialogAnswer answer = ChooseFileToOpen(hwnd_, request);
  if (!answer.Path.empty()) SetText(ctl::toolField, Narrow(answer.Path));
}

std::int32_t Form1::JFindProcID(const std::string& sExeName, bool bKillIt) {
  return LowestToolProcessId(sExeName, bKillIt);
}

// Job > Compile on Save (Ctrl+Shift+W): on or off, kept per user.
void Form1::OnCompileOnSaveClicked() {
  const bool on = !compileOnSave_.On();
  settings_.SaveFlag(appName_, CompileOnSaveSetting::Section, CompileOnSaveSetting::Key, on);
  ShowCompileOnSave(on);
}

// The rule on or off, the menu's check mark and the status bar's mark.
void Form1::ShowCompileOnSave(bool On) {
  compileOnSave_.SetOn(On);
  if (HMENU bar = GetMenu(hwnd_))
    CheckMenuItem(bar, menu::compileOnSave, MF_BYCOMMAND | (On ? MF_CHECKED : MF_UNCHECKED));
  statusBar_.SetMark(On ? "Compile on Save" : "");
}

}  // namespace tolvane
