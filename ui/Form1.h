// Form1: the program's only window, composed of parts.
//
// Left column: the file list part (FileListPart.h: the filter line, the
// list, its options, Refresh and the folder choice; File > Recent Folders:
// RecentFoldersMenu.h). Right: the job pages (JobPagesPart.h: the
// tab strip, its five pages and the name fields) and what their buttons do
// (JobsPart.h: the jobs, the tool's field, the kill button; BatchPart.h: a
// batch of them and Stop). Bottom: the log panel (LogPanel.h), the input line to the
// running tool (InputLinePart.h) and the status bar (StatusBarPart.h); Edit >
// Find... searches the log (LogFind.h). The window makes every control from the layout table,
// routes their messages to the part that owns them, moves the keyboard
// through them, lays them out again as the window grows (FormAnchors.h) and
// at a new DPI, leaves its size and place to FormSizing (FormSizing.h) and
// wires the parts to each other and to the jobs. It runs its jobs through a
// JobRunner (JobRunner.h) for its whole life, and hands what the runner tells
// to the jobs' parts. Tests reach further through Form1TestAccess.h.
//
// Everything runs on the thread that calls Create(); the pipe's timer and
// events arrive through that thread's ordinary message loop, which must pass
// every message through PreTranslateMessage first (keyboard navigation).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Base.h"
#include "ui/DeferredCalls.h"
#include "core/files/FileRules.h"
#include "ui/parts/FormParts.h"
#include "services/files/JobFiles.h"
#include "core/jobs/JobRules.h"
#include "runner/JobRunner.h"
#include "core/log/LogModel.h"
#include "services/SystemServices.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

struct Form1Options {
  // Where the settings entry lives (tests use a root of their own).
  std::string SettingsRoot = "Software";
  // A portable copy's settings file (SettingsFile.h), which then holds every
  // setting instead of the registry; empty: the registry.
  std::string SettingsFile;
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

class Form1 : private JobRunnerListener {
 public:
  Form1();
  ~Form1() override;
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  // Creates the window and its controls, runs OnLoad, then shows it.
  // Returns the window, or nullptr when it could not be created.
  HWND Create(const Form1Options& Options = Form1Options());

  HWND Hwnd() const { return hwnd_; }
  // A control by its id (ControlIds.h), wherever it sits.
  HWND Control(int Id) const;
  int Dpi() const { return sizing_.Dpi(); }

  // Keyboard navigation (Tab, Shift+Tab, Ctrl+Tab, arrows, menu keys), the
  // menus' shortcuts (Esc: Job > Stop) and Enter in a page's name field.
  // True when the message was handled and must not be dispatched. Outside a
  // tick it first runs what a tick put off (DeferredCalls.h).
  bool PreTranslateMessage(MSG& Msg);

  // Whether this window's job (a job button's, or the start-up run) runs,
  // or a batch of them does (also in the moment between two of its jobs).
  bool JobRunning() const { return runner_.Busy(); }

  // The process killer (ProcessFinder.h): the lowest id among the running
  // processes whose executable name begins with sExeName, 0 when none; with
  // bKillIt every one of them is ended.
  std::int32_t JFindProcID(const std::string& sExeName, bool bKillIt = false);

  static const char* const kTitle;  // "Tolvane": caption and message box title

 private:
  friend class Form1TestAccess;

  // Start-up, the menus' own commands, closing.
  void OnLoad();
  void OnAboutClicked();
  void OnExitClicked();
  // Closing (the close box, File > Exit) while a job the user started runs:
  // asks first, and on Yes stops it as Stop does. Not asked while the
  // system's session ends. True when the window may close.
  bool CloseAllowed();

  void OnInitMenuPopup(HMENU Menu);
  // The parts told of each other and of the jobs.
  void WireParts();
  bool EscapeStopsTheJob() const;

  // JobRunnerListener: what the runner tells, routed to the jobs' parts.
  void JobStarted(JobId Id, const JobStart& Start) override;
  void JobOutput(JobId Id, const std::string& Bytes) override;
  void JobEnded(JobId Id, const JobOutcome& Outcome) override;
  void JobStillRunning(JobId Id, const std::string& Status) override;
  void JobInputEnded(JobId Id) override;
  bool ReplaceAllowed(JobId Id, const std::string& Question) override;
  bool FolderToolAllowed(const std::string& Question) override;
  ReplaceAnswer TextReplaceAnswer(JobId Id, const TextReplace& Ask) override;
  ReplaceAnswer TextsReplaceAnswer(const TextsReplace& Ask) override;
  void JobRefused(const std::string& Text) override;
  void RunnerLine(const std::string& Line, const std::string& Status) override;
  void BatchProgress(const BatchQueue& Batch) override;
  void BatchEnded(const BatchQueue& Batch, const std::string& Summary) override;
  // The pass over pending messages inside a tick filters as the program's
  // loop does: PreTranslateMessage.
  bool FilterMessage(MSG& Msg) override;
  // No pass, and no question, while a box or dialog of the window's is open.
  bool MayInterrupt() override;

  // Boxes and dialogs never open inside a tick (DeferredCalls.h): whether a
  // tick runs now, and a message put off until it has ended (true) when one
  // does. The message is handled exactly as it would have been, later.
  bool InTick() const;
  bool PutOffFromTick(UINT Message, WPARAM WParam, LPARAM LParam);

  void ShowMessage(const std::string& Text, const char* Title, UINT Icon);
  bool AskYesNo(const std::string& Text);

  void CreateControls();
  void CreateMenus();
  HWND CreateControl(const struct ControlEntry& Entry);
  // Place, size and font of a control at the window's DPI, from its layout
  // table entry and how it follows the window's growth (FormAnchors.h).
  void PlaceControl(HWND Hwnd, const struct ControlEntry& Entry);
  void MoveControl(HWND Hwnd, const struct ControlEntry& Entry);
  // The window's size changed: every control where its anchors put it.
  void LayOut();
  void PlaceInputLine();
  // The change to another DPI (WM_DPICHANGED).
  void OnDpiChanged(int Dpi, const RECT& Suggested);
  bool MoveFocus(bool Backwards);
  LRESULT OnCommand(int Id, int Code, HWND From);
  LRESULT OnNotify(const NMHDR& Header);
  LRESULT OnCtlColor(UINT Message, HDC Dc, HWND Control);
  LRESULT WindowProc(UINT Message, WPARAM WParam, LPARAM LParam);
  static LRESULT CALLBACK StaticWindowProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam);
  static LRESULT CALLBACK FrameProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam);

  HWND hwnd_ = nullptr;
  // The window's DPI, minimum, the sizes it takes and its place between runs.
  FormSizing sizing_;
  Form1Options options_;
  SettingsStore settings_;
  std::string appName_;
  // The pipe, the running job with its files, and a batch.
  JobRunner runner_{*this};
  UniqueAccel shortcuts_;
  UniqueFont dialogFont_;
  UniqueFont headingFont_;
  UniqueMenu menuBar_;  // owned until attached to the window

  // The window's timers, one id for each part that has one.
  enum Timer : UINT_PTR { kLogCatchUpTimer = 1, kDeferredTimer, kInputCueTimer, kCompileOnSaveTimer };

  // The parts: each owns its controls, their handlers and their state.
  FileListPart fileList_;
  JobPagesPart pages_;
  JobsAtOncePart jobsAtOnce_;
  LogPanel logPanel_{kLogCatchUpTimer};  // the box catches up
  LogFind find_;                         // Edit > Find... in the log
  RecentFoldersMenu recentFolders_;
  InputLinePart inputLine_{kInputCueTimer};  // the cue follows what waits
  StatusBarPart statusBar_;
  EditorPart editor_;
  ProblemsPart problems_;  // Job > Problems
  JobsPart jobs_;          // the job buttons, the tool's field, the kill button
  BatchPart batch_;        // Job > Decompile All, Compile All, Stop

  // What a tick put off, run from the thread's loop once it has ended.
  DeferredCalls deferred_{kDeferredTimer};
  // Job > Compile on Save.
  CompileOnSave compileOnSave_{kCompileOnSaveTimer};
  // The system's session is ending: closing asks nothing.
  bool sessionEnding_ = false;
};

}  // namespace tolvane
