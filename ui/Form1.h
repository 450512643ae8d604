// Form1: the program's only window, composed of parts.
//
// Left column: the file list part (FileListPart.h: the list, its options,
// Refresh and the folder choice). Right: the job pages (JobPagesPart.h: the
// tab strip, its four pages and the name fields); what their buttons do, the
// jobs, stays here. Bottom: the log panel (LogPanel.h) and the status bar
// (StatusBarPart.h). The window
// makes every control from the layout table, routes their messages to the
// part that owns them, moves the keyboard through them, lays them out again
// at a new DPI and wires the parts to each other and to the jobs. It owns
// the console pipe control ShellPipe for its whole life.
//
// Everything runs on the thread that calls Create(); the pipe's timer and
// events arrive through that thread's ordinary message loop, which must pass
// every message through PreTranslateMessage first (keyboard navigation).
#pragma once

#include <windows.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BatchQueue.h"
#include "CommandLine.h"
#include "DeferredCalls.h"
#include "Job.h"
#include "FileListPart.h"
#include "JobPagesPart.h"
#include "LogPanel.h"
#include "LogView.h"
#include "PendingFile.h"
#include "Settings.h"
#include "StatusBarPart.h"
#include "ToolNames.h"
#include "UnpackStaging.h"
#include "ShellPipe.h"
#include "UniqueHandle.h"

struct Form1Options {
  // Where the settings entry lives (tests use a root of their own).
  std::string SettingsRoot = "Software";
  // Application name of the settings entry; empty: this executable's file
  // name without directory and extension.
  std::string AppName;
  // Post WM_QUIT when the window is destroyed (the program's own window).
  bool QuitOnDestroy = false;
  int ShowCommand = SW_SHOWNORMAL;
  // The program's argument: a folder to start in, or a .qb, .txt or .prx
  // file to start in the folder of, picked. Empty: the current folder.
  std::string OpenPath;
  // How much the log's box holds (benchmarks try others).
  LogView::Limits LogBounds;
};

class Form1 : private ShellPipeEvents {
 public:
  Form1();
  ~Form1() override;
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  // Creates the window and its controls, runs Form_Load, then shows it.
  // Returns the window, or nullptr when it could not be created.
  HWND Create(const Form1Options& Options = Form1Options());

  HWND Hwnd() const { return hwnd_; }
  // A control by its id (ControlIds.h), wherever it sits.
  HWND Control(int Id) const;
  int Dpi() const { return dpi_; }

  // Keyboard navigation (Tab, Shift+Tab, Ctrl+Tab, arrows, menu keys), the
  // menus' shortcuts (Esc: Job > Stop) and Enter in a page's name field.
  // True when the message was handled and must not be dispatched.
  bool PreTranslateMessage(MSG& Msg);

  // Whether this window's job (a job button's, or the start-up run) runs,
  // or a batch of them does (also in the moment between two of its jobs).
  bool JobRunning() const { return job_.has_value() || batch_.has_value(); }

  // Whether the log's box shows everything logged (it catches up in steps,
  // between which the window answers its user).
  bool LogShown() const { return logPanel_.Shown(); }
  // How much the log holds (all of it, what the box shows or not), bytes of UTF-8.
  std::uint64_t LoggedBytes() const { return logPanel_.LoggedBytes(); }

  // The pipe events as the pipe raises them (also the way tests raise them).
  ShellPipeEvents& PipeEvents() { return *this; }
  ShellPipe* Pipe() { return pipe_.get(); }

  // The process killer (JFindProcID.h): the lowest id among the running
  // processes whose executable name begins with sExeName, 0 when none; with
  // bKillIt every one of them is ended.
  std::int32_t JFindProcID(const std::string& sExeName, bool bKillIt = false);

  static const char* const kTitle;  // "Tolvane": caption and message box title

 private:
  // Start-up, the menus' own commands, closing.
  void Form_Load();
  void about_Click();
  void exit_Click();
  void stop_Click();
  // Closing (the close box, File > Exit) while a job the user started runs:
  // asks first, and on Yes stops it as Stop does. Not asked while the
  // system's session ends. True when the window may close.
  bool CloseAllowed();
  // The start-up run has gone on for Job::kStillRunningMs: the status bar says so.
  void StartupStillRunning();

  void OnInitMenuPopup(HMENU Menu);
  // The parts told of each other and of the jobs (the window's own half).
  void WireParts();

  // The file list part, as the jobs see it.
  void RefreshFileList() { fileList_.Refresh(); }
  std::string ListItemFile(int Index) const { return fileList_.FileAt(Index); }
  bool IsOptionSelected(int Id) const { return fileList_.IsOptionSelected(Id); }

  // The jobs (one at a time) and the process killer.
  void Command1_Click();
  void Command2_Click();
  void Command4_Click();
  void Command6_Click();
  void Command7_Click();
  std::string FindTool(const std::string& ToolText);
  void RunToolAtStartup();
  void SaveTool(const std::string& ToolText);
  void StartJob(tolvane::JobKind Kind, const std::string& ToolText, const tolvane::JobCommand& Command,
                std::unique_ptr<PendingFile> Output = nullptr, std::unique_ptr<UnpackStaging> Staging = nullptr,
                const std::string& Name = std::string());
  tolvane::JobOutcome ChildEndOutcome(const ShellPipe::ChildEnd& End);
  void EndJob(const tolvane::JobOutcome& Outcome);
  // A single job whose files would change files the user has asks first
  // (Form1Replace.cpp), from the window's loop: never inside the pipe's tick
  // that told the job's end, which runs inside whatever loop dispatched it.
  std::string ReplaceQuestion();
  void AskReplace();
  void CloseJob(tolvane::JobOutcome Told, bool Replace);
  tolvane::JobOutcome PutOutputInPlace(const tolvane::JobOutcome& Told, bool Replace);
  void NotWritable(const std::string& What, uint32_t SystemError);  // a job that cannot begin its files
  static constexpr UINT kAskReplaceMessage = WM_APP + 2;
  static constexpr UINT_PTR kAskReplaceTimer = 2;  // while a box of the window's own is open
  static constexpr UINT kAskReplaceRetryMs = 100;
  void UpdateJobControls();
  void DisableForJob();   // a job or a batch starts: the focus off a job button
  void EnableAfterJob();  // it has ended: the buttons, the focus, the file list
  void ClickJobButton(int Id);
  bool DeviceNameRefused(const char* Field, const std::string& Text);
  bool NameRefused(const toolnames::PassedName& Name);
  bool EscapeStopsTheJob() const;
  void StartDecompile(const std::string& QbText, const std::string& TxtText);
  void StartCompile(const std::string& TxtText);
  void Refuse(const std::string& Text);

  // Job > Decompile All Listed, Compile All Listed (Form1Batch.cpp).
  void decompileAll_Click();
  void compileAll_Click();
  void StartBatch(BatchQueue::Kind What);
  void RunBatch();
  void BatchJobEnded(bool Succeeded);
  void EndBatch();
  void UpdateBatchMenu(HMENU Menu);
  // Posted when a batch's job has ended: the next one starts from the
  // window's loop, not inside the pipe event that told the end.
  static constexpr UINT kRunBatchMessage = WM_APP + 1;

  // The log's way in, and the pipe events.
  void LogMessage(const std::string& Text) { logPanel_.Message(Text); }
  void LogPipeOutput() {
    if (pipe_) logPanel_.ToolOutput(pipe_->GetData());
  }
  void ShellPipe_DataArrival(int32_t CharsTotal);
  void ShellPipe_ChildFinished();
  void ShellPipe_Error(int32_t Number, const std::string& Source, bool& CancelDisplay);
  void ShellPipe_TickError(std::exception_ptr Error);
  static std::string TimeOfDay();

  // ShellPipeEvents
  void DataArrival(int32_t CharsTotal) override;
  void Eof(int32_t EOFType) override;
  void Error(int32_t Number, const std::string& Source, bool& CancelDisplay) override;
  void ChildFinished() override;
  void TickError(std::exception_ptr Error) override;
  // The pass over pending messages inside a tick filters as the program's
  // loop does: PreTranslateMessage.
  bool FilterMessage(MSG& Msg) override;
  // No pass while a box or dialog of the window's is open.
  bool MayPumpPending() override;

  // Boxes and dialogs never open inside a tick (DeferredCalls.h): whether a
  // tick runs now, and a message put off until it has ended (true) when one
  // does. The message is handled exactly as it would have been, later.
  bool InTick() const;
  bool PutOffFromTick(UINT Message, WPARAM WParam, LPARAM LParam);

  // Control helpers.
  std::string GetText(int Id) const;
  void SetText(int Id, const std::string& Text);
  void SetStatusText(const std::string& Text) { statusBar_.SetText(Text); }
  void ShowMessage(const std::string& Text, const char* Title, UINT Icon);
  bool AskYesNo(const std::string& Text);

  void CreateControls();
  void CreateMenus();
  HWND CreateControl(const struct ControlEntry& Entry);
  // Place, size and font of a control at dpi_, from its layout table entry.
  void PlaceControl(HWND Hwnd, const struct ControlEntry& Entry);
  // DPI: the window's size for the layout's client area, fitting the client
  // area to it, and the change to another DPI (WM_DPICHANGED).
  SIZE WindowSizeForDpi(int Dpi) const;
  void FitClientArea();
  void OnDpiChanged(int Dpi, const RECT& Suggested);
  bool MoveFocus(bool Backwards);
  LRESULT OnCommand(int Id, int Code, HWND From);
  LRESULT OnNotify(const NMHDR& Header);
  LRESULT OnCtlColor(UINT Message, HDC Dc, HWND Control);
  LRESULT WindowProc(UINT Message, WPARAM WParam, LPARAM LParam);
  static LRESULT CALLBACK StaticWindowProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam);
  static LRESULT CALLBACK FrameProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam);

  HWND hwnd_ = nullptr;
  int dpi_ = 96;
  Form1Options options_;
  SettingsStore settings_;
  std::string appName_;
  std::unique_ptr<ShellPipe> pipe_;
  // The running job, and a Decompile's temporary file beside its NAME.txt.
  std::optional<tolvane::Job> job_;
  std::unique_ptr<PendingFile> jobOutput_;
  // An Unpack's temporary folder, and a job's end held while its question
  // waits to be asked.
  std::unique_ptr<UnpackStaging> unpackStaging_;
  std::optional<tolvane::JobOutcome> heldOutcome_;
  // A batch of jobs, one for each listed script, while it runs.
  std::optional<BatchQueue> batch_;
  int32_t pollBeforeBatch_ = 0;    // the pipe's interval, given back when the batch ends
  HWND focusBeforeJob_ = nullptr;  // a job button that had the focus when it was disabled
  UniqueAccel shortcuts_;
  UniqueFont dialogFont_;
  UniqueFont headingFont_;
  UniqueMenu menuBar_;  // owned until attached to the window

  // The parts: each owns its controls, their handlers and their state.
  FileListPart fileList_;
  JobPagesPart pages_;
  LogPanel logPanel_{1};  // its timer (the box catches up): 1
  StatusBarPart statusBar_;

  // What a tick put off, run from the thread's loop once it has ended.
  DeferredCalls deferred_{2};
  // The start-up run's note that it still runs, after Job::kStillRunningMs.
  static constexpr UINT_PTR kStillRunningTimer = 3;
  // The system's session is ending: closing asks nothing.
  bool sessionEnding_ = false;
};
