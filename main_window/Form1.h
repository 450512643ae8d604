// Form1: the program's only window.
//
// Left column: heading Label1, the script file list List1, the option buttons
// Option1/Option2 and Command3 "Refresh". Right: the tab strip TabStrip1 with
// four captionless pages (Frame3 "Exe", Frame1 "Decompile", Frame2 "Compile",
// Frame4 "UnPack") lying over it. Bottom: the log rtfOut and StatusBar1. The
// window owns the console pipe control ShellPipe for its whole life.
//
// Everything runs on the thread that calls Create(); the pipe's timer and
// events arrive through that thread's ordinary message loop, which must pass
// every message through PreTranslateMessage first (keyboard navigation).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "CommandLine.h"
#include "LogBox.h"
#include "LogStore.h"
#include "LogView.h"
#include "OutputDecoder.h"
#include "Settings.h"
#include "ShellPipe.h"
#include "SystemCodePage.h"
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

  // The menus' shortcuts (kShortcuts) and keyboard navigation (Tab,
  // Shift+Tab, Ctrl+Tab, arrows, menu keys). True when the message was
  // handled and must not be dispatched.
  bool PreTranslateMessage(MSG& Msg);

  // Whether the log's box shows everything logged (it catches up in steps,
  // between which the window answers its user).
  bool LogShown() const { return logView_.BoxCurrent(); }

  // The pipe events as the pipe raises them (also the way tests raise them).
  ShellPipeEvents& PipeEvents() { return *this; }
  ShellPipe* Pipe() { return pipe_.get(); }

  // The process killer (JFindProcID.h): the lowest id among the running
  // processes whose executable name begins with sExeName, 0 when none; with
  // bKillIt every one of them is ended.
  std::int32_t JFindProcID(const std::string& sExeName, bool bKillIt = false);

  static const char* const kTitle;  // "Tolvane": caption and message box title

 private:
  // Start-up, tabs and menus.
  void Form_Load();
  void TabStrip1_Click();
  void about_Click();
  void exit_Click();
  void OnInitMenuPopup(HMENU Menu);

  // The script file list.
  void LoadFileList(std::string Directory, const std::string& Pattern);
  void Command3_Click();
  void Option1_Click();
  void Option2_Click();
  void List1_Click();

  // The jobs and the process killer.
  void Command1_Click();
  void Command2_Click();
  void Command4_Click();
  void Command6_Click();
  void StartJob(const tolvane::JobCommand& Job, const char* FailedLine, const char* StartText);

  // The log, its menus and the pipe events.
  void LogMessage(std::string Text);
  void LogPipeOutput();
  void AppendToLog(const std::string& Text, LogInk Ink);
  void ShowLog();
  void saveLog_Click();
  void copy_Click();
  void selectAll_Click();
  void clearLog_Click();
  bool JobRunning();
  HWND EditTarget() const;
  void ShellPipe_DataArrival(int32_t CharsTotal);
  void ShellPipe_ChildFinished();
  void ShellPipe_Error(int32_t Number, const std::string& Source, bool& CancelDisplay);

  // ShellPipeEvents
  void DataArrival(int32_t CharsTotal) override;
  void Eof(int32_t EOFType) override;
  void Error(int32_t Number, const std::string& Source, bool& CancelDisplay) override;
  void ChildFinished() override;

  // Selecting by code runs the control's handler when the selection changes,
  // and only then, so tab strip and option buttons can select each other.
  void SelectTab(int Tab);  // 1 to 4
  int SelectedTab() const;  // 1 to 4
  void SelectOption(int Id);
  bool IsOptionSelected(int Id) const;

  // Control helpers.
  std::string GetText(int Id) const;
  void SetText(int Id, const std::string& Text);
  void SetStatusText(const std::string& Text);
  void ShowMessage(const std::string& Text, const char* Title, UINT Icon);

  void CreateControls();
  void CreateMenus();
  HWND CreateControl(const struct ControlEntry& Entry);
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
  UniqueFont dialogFont_;
  UniqueFont headingFont_;
  UniqueMenu menuBar_;  // owned until attached to the window
  UniqueAccel shortcuts_;

  // The log: the tools' bytes as text, all of it kept for Save Log As...,
  // and the newest part shown in the box.
  SystemCodePage ansi_;
  OutputDecoder logDecoder_{ansi_};
  LogStore logStore_;
  LogView logView_;
  LogBox logBox_;
  static constexpr UINT_PTR kLogTimer = 1;  // the box catches up
};
