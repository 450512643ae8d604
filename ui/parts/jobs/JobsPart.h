// JobsPart: the job buttons and what they do. Decompile, Compile, Unpack,
// Pack (also Job > Pack Listed Scripts) and Contents ask the runner
// (JobRunner.h) for a job with the name fields' texts; the three Browse...
// (the tool on the Exe page, the archives on the UnPack and Pack pages) fill
// their fields from the system's dialogs; the kill button ends a tool that
// hangs outside the window. It owns the tool's field toolField and its
// setting (read when the window opens, saved by the jobs that run it), the
// start-up run of the tool, Job > Compile on Save's setting and marks, and
// the job controls' state: the buttons and the Job menu's items follow
// whether a job runs.
//
// What the runner tells of a job is shown here too: its start (the red line,
// the status, the buttons disabled, the input line open), its output, its
// end (the red line, the status, the buttons back, the list read again), and
// the questions before it runs a folder's tool or replaces the user's text.
// The parts it shows them in are given as they are (Shown); what it needs of
// the list, the pages and the window comes through its Wiring.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runner/JobRunner.h"
#include "services/SystemServices.h"

namespace tolvane {

class CompileOnSave;
class InputLinePart;
class LogPanel;
class ProblemsPart;
class StatusBarPart;

class JobsPart {
 public:
  // Where a job's start, output and end show; they outlive the part.
  struct Shown {
    LogPanel& Log;
    InputLinePart& Input;
    ProblemsPart& Problems;
    StatusBarPart& Status;
    CompileOnSave& Saves;  // Job > Compile on Save's rule
  };
  struct Wiring {
    // The file list: whether ctl::qbOption or ctl::txtOption is selected,
    // the .qb files it shows (a Pack's), a script picked as a click picks it,
    // and the list read again.
    std::function<bool(int OptionId)> OptionSelected;
    std::function<std::vector<std::string>()> ListedScripts;
    std::function<void(const std::string& File)> PickScript;
    std::function<void()> RefreshList;
    // The pages: the archive a Pack makes, and the archives' fields filled.
    std::function<std::string()> PackArchive;
    std::function<void(const std::string& File)> SetPackArchive;
    std::function<void(const std::string& File)> SetArchive;
    // The window's boxes (never inside a tick: the window sees to that),
    // and their title.
    std::function<void(const std::string& Text)> ShowMessage;
    std::function<bool(const std::string& Question)> AskYesNo;
    const char* Title = "";
  };

  JobsPart() = default;
  JobsPart(const JobsPart&) = delete;
  JobsPart& operator=(const JobsPart&) = delete;

  // After the window's controls are made; Runner and Settings outlive the part.
  void Attach(HWND Window, JobRunner& Runner, const SettingsStore& Settings, std::string AppName, Shown Parts,
              Wiring Wires);

  // Start-up: the tool's field and Compile on Save as kept, then the tool
  // once without arguments.
  void ReadSettings();
  void RunToolAtStartup();

  // The "Exe" field's text, and the tool kept for the next start.
  std::string ToolText() const;
  void SaveTool(const std::string& ToolText);

  // The buttons and the Job menu follow whether a job or a batch runs.
  void UpdateJobControls();
  void UpdateJobMenu(HMENU Menu);
  void DisableForJob();   // a job starts: the focus off a job button
  void EnableAfterJob();  // it or its batch has ended: the buttons, the focus, the file list
  // A job button pressed by Enter or a double-click: only when it can be.
  void ClickJobButton(int Id);

  void OnDecompileClicked();
  void OnCompileClicked();
  void OnUnpackClicked();
  void OnPackClicked();
  void OnContentsClicked();
  void OnKillClicked();
  void OnToolBrowseClicked();
  void OnUnpackBrowseClicked();
  void OnPackBrowseClicked();
  void OnCompileOnSaveClicked();
  // A name of a Contents' table chosen in the log.
  void OnContentsNameChosen(const std::string& Script);

  // What the runner tells of a job (JobRunnerListener's calls).
  void JobStarted(JobId Id, const JobStart& Start);
  void JobOutput(JobId Id, const std::string& Bytes);
  void JobEnded(JobId Id, const JobOutcome& Outcome);
  void JobStillRunning(const std::string& Status);
  void JobInputEnded(JobId Id);
  void RunnerLine(const std::string& Line, const std::string& Status);
  void JobRefused(const std::string& Text);
  bool Allowed(const std::string& Question);  // the replace and the trust questions
  ReplaceAnswer TextReplaceAnswer(const TextReplace& Ask);
  // The replace question's button (ReplaceDialog.h) as the runner's answer.
  static ReplaceAnswer AnswerOf(int Button);

 private:
  HWND Control(int Id) const;
  std::string Text(int Id) const;
  bool Running() const { return runner_->Busy(); }
  void ShowCompileOnSave(bool On);

  HWND window_ = nullptr;
  JobRunner* runner_ = nullptr;
  const SettingsStore* settings_ = nullptr;
  std::string appName_;
  std::optional<Shown> shown_;
  Wiring wires_;
  HWND focusBeforeJob_ = nullptr;  // a job button that had the focus when it was disabled
};

}  // namespace tolvane
