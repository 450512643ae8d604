#include "ui/parts/jobs/JobsPart.h"

#include <utility>
#include <vector>

#include "base/Base.h"
#include "core/files/FileRules.h"
#include "core/jobs/JobRules.h"
#include "core/kill/ProcessMatch.h"
#include "services/files/JobFiles.h"
#include "ui/layout/WindowLayout.h"
#include "ui/parts/FormControls.h"
#include "ui/parts/diff/ReplaceDialog.h"
#include "ui/parts/list/CompileOnSave.h"
#include "ui/parts/log/InputLinePart.h"
#include "ui/parts/log/LogPanel.h"
#include "ui/parts/problems/ProblemsPart.h"
#include "ui/parts/StatusBarPart.h"

namespace tolvane {

namespace {

const wchar_t kArchiveFilter[] = L"Script archives (*.prx)\0*.prx\0All files (*.*)\0*.*\0";

// The dialog opens in the current folder (where the jobs run), on the
// archive the field names.
FileDialogRequest ArchiveRequest(const wchar_t* Title, const std::string& Current) {
  FileDialogRequest request;
  request.Title = Title;
  request.Filter = kArchiveFilter;
  request.DefaultExtension = L"prx";
  request.Initial = Widen(Current);
  request.Folder = Widen(CurrentDirectory());
  return request;
}

// A file of the current folder by its own name, any other by its full path.
std::string NameForField(const FileDialogAnswer& Answer) {
  const std::wstring folder = Answer.Path.substr(0, Answer.FolderLength);
  std::wstring current = Widen(CurrentDirectory());
  if (!current.empty() && current.back() != L'\\') current += L'\\';
  return Narrow(SameIgnoringCase(Narrow(folder), Narrow(current)) ? Answer.Path.substr(Answer.FolderLength)
                                                                  : Answer.Path);
}

}  // namespace

void JobsPart::Attach(HWND Window, JobRunner& Runner, const SettingsStore& Settings, std::string AppName, Shown Parts,
                      Wiring Wires) {
  window_ = Window;
  runner_ = &Runner;
  settings_ = &Settings;
  appName_ = std::move(AppName);
  shown_.emplace(Parts);
  wires_ = std::move(Wires);
}

HWND JobsPart::Control(int Id) const { return FormControl(window_, Id); }

std::string JobsPart::Text(int Id) const { return ControlText(Control(Id)); }

std::string JobsPart::ToolText() const { return Text(ctl::toolField); }

void JobsPart::ReadSettings() {
  SetControlText(Control(ctl::toolField),
                 settings_->GetSetting(appName_, ToolSetting::Section, ToolSetting::Key, ToolSetting::Default));
  ShowCompileOnSave(settings_->GetFlag(appName_, CompileOnSaveSetting::Section, CompileOnSaveSetting::Key));
}

// The tool once, without arguments, when the window opens: a job like the
// others, whose output and end come back through the runner.
void JobsPart::RunToolAtStartup() { runner_->Start({JobKind::Startup, ToolText()}); }

void JobsPart::SaveTool(const std::string& ToolText) {
  settings_->SaveSetting(appName_, ToolSetting::Section, ToolSetting::Key, ToolText);
}

// A job has started: its first red line, naming the script or archive, its
// start text in the status bar, the job buttons disabled, the input line
// open to its tool. The tool, as the
// "Exe" field gave it when the job began, is saved by a Compile or Unpack
// (a Decompile saves it on every path itself, OnDecompileClicked).
void JobsPart::JobStarted(JobId Id, const JobStart& Start) {
  LogPanel& log = shown_->Log;
  log.ForgetWhenJoined();  // an ended batch's status, had its blocks not joined yet
  shown_->Saves.OnJobStarted(Id, Start);
  if (Start.Apart)
    log.KeepApart(Id, Start.Line);  // shown as one block at its end
  else if (!Start.Line.empty())
    log.Message(Start.Line);
  log.JobStarts();  // F4 goes to the first error of this job's output
  shown_->Problems.JobStarted(Id, runner_->InBatch(), Start.Apart, log.Feed().View().LinesEnded(), Start.What);
  if (Start.Kind == JobKind::Compile || Start.Kind == JobKind::Unpack || Start.Kind == JobKind::Pack ||
      Start.Kind == JobKind::List)
    SaveTool(Start.Tool);
  if (Start.Kind == JobKind::List) log.KeepForContents(Id);  // its table at its end
  if (!Start.Status.empty()) shown_->Status.SetText(Start.Status);
  shown_->Input.JobStarted(Id);
  // A batch's controls went when it began.
  if (!runner_->InBatch()) DisableForJob();
}

// The tool's bytes, decoded into the log (kept apart while the job runs
// beside others).
void JobsPart::JobOutput(JobId Id, const std::string& Bytes) {
  shown_->Log.ToolOutput(Id, Bytes);
  shown_->Input.ToolOutput(Id, Bytes);  // a prompt, then silence: the tool waits for input
}

// A job has ended: the controls back and the list read again (a batch keeps
// them as they are until its end: reading a folder of 300 scripts again
// after each job would cost more than the jobs), then its red line and status
// (" Failed: 1 error (level1.txt:3)." when its output named places in files;
// a job beside others: its whole block). A batch's progress keeps the bar
// until its summary: with one job at a time each end's " Done." stood there
// for 46 of 55 readings of a 300-script Decompile All.
void JobsPart::JobEnded(JobId Id, const JobOutcome& Outcome) {
  LogPanel& log = shown_->Log;
  shown_->Input.JobEnded(Id);
  const bool beside = runner_->InBatch();
  if (!runner_->InBatch()) EnableAfterJob();
  const std::uint64_t linesBefore = log.Feed().View().LinesEnded();
  // Job > Problems reads the job's errors from its lines: now, or once its
  // block has joined the log (the panel's BlockJoined).
  if (!log.JobEnded(Id, Outcome.Line)) shown_->Problems.JobEnded(Id, log.Errors(), log.Feed().View(), linesBefore);
  // A failure whose output named places in files counts them and names the first.
  const std::string errors = Outcome.Status == kFailedStatus ? log.FailedStatus() : std::string();
  if (!beside) shown_->Status.SetText(errors.empty() ? Outcome.Status : errors);
  shown_->Saves.OnJobEnded(Id);  // a script saved meanwhile compiles now
}

// The tool takes no more input: the line says so, End Input is greyed.
void JobsPart::JobInputEnded(JobId Id) {
  shown_->Input.InputEnded(Id);
  UpdateJobControls();
}

// A tool that waits for input, or hangs, when run without arguments would
// otherwise leave the job buttons disabled without a word.
void JobsPart::JobStillRunning(const std::string& Status) { shown_->Status.SetText(Status); }

// The runner's own red lines: a job that did not run, an error after a
// job's end.
void JobsPart::RunnerLine(const std::string& Line, const std::string& Status) {
  shown_->Log.Message(Line);
  if (!Status.empty()) shown_->Status.SetText(Status);
}

// Why a job the user asked for does not run: a message box.
void JobsPart::JobRefused(const std::string& Text) { wires_.ShowMessage(Text); }

// The runner asks from the loop, outside any tick, and never while a box of
// the window's is open (MayInterrupt); a tool that came with the folder,
// before its first job (TrustedTools.h), is asked the same way, No the
// default.
bool JobsPart::Allowed(const std::string& Question) { return wires_.AskYesNo(Question); }

ReplaceAnswer JobsPart::AnswerOf(int Button) {
  switch (Button) {
    case IDYES:
      return ReplaceAnswer::Replace;
    case ReplaceDialog::kKeepAndSave:
      return ReplaceAnswer::KeepAndSave;
    default:
      return ReplaceAnswer::Keep;
  }
}

// A Decompile's text: the question with Show Differences, from the runner's
// loop, never inside a tick (JobRunner::AskReplace).
ReplaceAnswer JobsPart::TextReplaceAnswer(const TextReplace& Ask) {
  const DiffFiles files{Ask.Existing, Ask.Decompiled, Ask.ExistingName, Ask.SourceName};
  return AnswerOf(ReplaceDialog::Ask(window_, wires_.Title, Ask.Question, files, Ask.SaveAs));
}

// A job starts: the job buttons are disabled, and one that had
// the focus would leave the keyboard nowhere: the log (where the output
// arrives, and Esc stops) takes it.
void JobsPart::DisableForJob() {
  HWND focus = GetFocus();
  if (focus && ctl::IsJobButton(GetDlgCtrlID(focus)) && IsChild(window_, focus)) {
    focusBeforeJob_ = focus;
    SetFocus(Control(ctl::logBox));
  }
  UpdateJobControls();
}

// It has ended: the buttons come back, the one that had the focus gets it
// back (unless the user has moved it meanwhile), and the list is read again
// for the files the jobs wrote.
void JobsPart::EnableAfterJob() {
  UpdateJobControls();
  if (focusBeforeJob_ && GetFocus() == Control(ctl::logBox) && IsWindowEnabled(focusBeforeJob_))
    SetFocus(focusBeforeJob_);
  focusBeforeJob_ = nullptr;
  wires_.RefreshList();
}

// The job buttons (Job.h) and the Job menu follow whether a job or a batch
// runs.
void JobsPart::UpdateJobControls() {
  const JobButtons buttons = JobButtonStates(Running(), wires_.OptionSelected(ctl::qbOption));
  EnableWindow(Control(ctl::decompileButton), buttons.Decompile);
  EnableWindow(Control(ctl::compileButton), buttons.Compile);
  EnableWindow(Control(ctl::unpackButton), buttons.Unpack);
  EnableWindow(Control(ctl::packButton), buttons.Pack);
  EnableWindow(Control(ctl::contentsButton), buttons.Contents);
  if (HMENU bar = GetMenu(window_)) UpdateJobMenu(bar);
}

// The batch items: the one of the list's option, while nothing runs and the
// list holds a name.
void JobsPart::UpdateJobMenu(HMENU Menu) {
  const bool idle = !Running() && SendMessageW(Control(ctl::fileList), LB_GETCOUNT, 0, 0) > 0;
  const bool decompile = wires_.OptionSelected(ctl::qbOption), compile = wires_.OptionSelected(ctl::txtOption);
  EnableMenuItem(Menu, menu::decompileAll, MF_BYCOMMAND | (idle && decompile ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(Menu, menu::compileAll, MF_BYCOMMAND | (idle && compile ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(Menu, menu::packListed, MF_BYCOMMAND | (!Running() ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(Menu, menu::stop, MF_BYCOMMAND | (Running() ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(Menu, menu::endInput, MF_BYCOMMAND | (shown_->Input.CanEndInput() ? MF_ENABLED : MF_GRAYED));
}

void JobsPart::ClickJobButton(int Id) {
  HWND button = Control(Id);
  // As the button's own click: through the window, which puts it off while a tick runs.
  if (button && IsWindowEnabled(button))
    SendMessageW(window_, WM_COMMAND, MAKEWPARAM(Id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Decompile job (tab "Decompile").
void JobsPart::OnDecompileClicked() {
  if (Running()) return;
  // Read now: a refusal's message box may outlast the window, whose field
  // then reads empty.
  const std::string tool = ToolText();
  runner_->Start(
      {JobKind::Decompile, tool, Text(ctl::qbNameField), Text(ctl::txtNameField), Text(ctl::decompileOption)});
  // On every path, the message box's included: start-up restores it.
  SaveTool(tool);
}

// Compile job (tab "Compile").
void JobsPart::OnCompileClicked() {
  if (Running()) return;
  runner_->Start({JobKind::Compile, ToolText(), Text(ctl::compileNameField)});
}

// Unpack job (tab "UnPack"): the archive named by archiveField.
void JobsPart::OnUnpackClicked() {
  if (Running()) return;
  runner_->Start({JobKind::Unpack, ToolText(), Text(ctl::archiveField)});
}

// One job: the tool makes the archive of the page (or the UnPack page's) of
// every .qb file the list shows, the filter applied, by their own names.
void JobsPart::OnPackClicked() {
  if (Running()) return;
  JobRequest request(JobKind::Pack, ToolText(), wires_.PackArchive());
  request.Scripts = wires_.ListedScripts();
  runner_->Start(request);
}

// "Contents" on the UnPack page: the tool lists the archive, and the log
// shows the list as a table whose names are links (ContentsLog.h).
void JobsPart::OnContentsClicked() {
  if (Running()) return;
  runner_->Start({JobKind::List, ToolText(), Text(ctl::archiveField)});
}

// A name of the table chosen: the script it unpacks to, of the list's kind
// (NAME.qb under ".qb for Decompile", NAME.txt under ".txt for Compile"),
// picked as a click in the list picks it; when the folder has none, the
// status bar says so.
void JobsPart::OnContentsNameChosen(const std::string& Script) {
  const std::string file = UnpackedScriptFile(Script, wires_.OptionSelected(ctl::txtOption) ? ".txt" : ".qb");
  const std::string found = SpelledInFolder(file);
  if (found.empty()) return shown_->Status.SetText(" " + file + " is not in this folder.");
  wires_.PickScript(found);
}

// Process killer, for a tool that hangs outside this window: the processes
// the tool's name finds (ProcessFinder.h) are listed in one question, and ended
// only on Yes; when there are none, the log says so. A job whose tool ends
// this way finishes through the pipe's own polling, as a failure whose line
// says the kill button ended it.
void JobsPart::OnKillClicked() {
  const std::vector<ToolProcess> found = FindToolProcesses(toolnames::ToolPathText(ToolText()));
  if (found.empty()) return shown_->Log.Message(NoProcessLine(toolnames::ToolPathText(ToolText())));
  std::vector<ProcessMatch> listed;
  for (const ToolProcess& process : found) listed.push_back({process.Id, process.Name});
  if (!wires_.AskYesNo(EndProcessesQuestion(listed))) return;
  std::vector<JobId> jobs;  // whose tools are among them
  for (const ToolProcess& process : found)
    if (const JobId job = runner_->JobOfProcess(process.Id)) jobs.push_back(job);
  shown_->Log.Message(EndedProcessesLine(EndProcesses(found), found.size()));
  for (const JobId job : jobs) runner_->MarkKilledByButton(job);
}

// "Browse..." (tab "Exe"): the system's open dialog for a program, starting
// in the folder of the tool the field names now; the chosen path fills the
// field (saved when a job runs it, as a typed one is).
void JobsPart::OnToolBrowseClicked() {
  FileDialogRequest request;
  request.Title = L"Choose the Script Tool";
  request.Filter = L"Programs (*.exe;*.com;*.bat;*.cmd)\0*.exe;*.com;*.bat;*.cmd\0All files (*.*)\0*.*\0";
  const std::string current = toolnames::ResolveTool(toolnames::ToolPathText(ToolText()));
  if (!current.empty()) {
    const std::wstring path = Widen(current);
    const std::size_t name = path.find_last_of(L"\\/");
    request.Folder = path.substr(0, name);
    request.Initial = path.substr(name + 1);
  }
  const FileDialogAnswer answer = ChooseFileToOpen(window_, request);
  if (!answer.Path.empty()) SetControlText(Control(ctl::toolField), Narrow(answer.Path));
}

// "Browse..." on the UnPack page: an archive that exists.
void JobsPart::OnUnpackBrowseClicked() {
  const FileDialogAnswer answer =
      ChooseFileToOpen(window_, ArchiveRequest(L"Choose the Archive", Text(ctl::archiveField)));
  if (!answer.Path.empty()) wires_.SetArchive(NameForField(answer));
}

// "Browse..." on the Pack page: an archive to make or to replace (the job
// asks before it replaces one that would change, so the dialog does not).
void JobsPart::OnPackBrowseClicked() {
  FileDialogRequest request = ArchiveRequest(L"Pack into the Archive", wires_.PackArchive());
  request.AskToReplace = false;
  const FileDialogAnswer answer = ChooseFileToSave(window_, request);
  if (!answer.Path.empty()) wires_.SetPackArchive(NameForField(answer));
}

// Job > Compile on Save (Ctrl+Shift+W): on or off, kept per user.
void JobsPart::OnCompileOnSaveClicked() {
  const bool on = !shown_->Saves.On();
  settings_->SaveFlag(appName_, CompileOnSaveSetting::Section, CompileOnSaveSetting::Key, on);
  ShowCompileOnSave(on);
}

// The rule on or off, the menu's check mark and the status bar's mark.
void JobsPart::ShowCompileOnSave(bool On) {
  shown_->Saves.SetOn(On);
  if (HMENU bar = GetMenu(window_))
    CheckMenuItem(bar, menu::compileOnSave, MF_BYCOMMAND | (On ? MF_CHECKED : MF_UNCHECKED));
  shown_->Status.SetMark(On ? "Compile on Save" : "");
}

}  // namespace tolvane
