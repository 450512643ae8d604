// Form1: start-up, tab switching, the menus and the name fields a pick fills.
#include "Form1.h"

#include <commctrl.h>

#include "CommandLine.h"
#include "ControlIds.h"
#include "FileNames.h"
#include "ProcessMatch.h"
#include "NameField.h"
#include "TolvaneVersion.h"
#include "WinText.h"

namespace {
// The job button of each page, tabs 1 to 4 ("Exe" has none).
const int kPageJobs[] = {0, ctl::Command1, ctl::Command2, ctl::Command4};
}  // namespace

void Form1::Form_Load() {
  HWND combo = Control(ctl::Combo1);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"-vivu1"));
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L" "));
  SendMessageW(combo, CB_SETCURSEL,
               SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L" ")), 0);

  fileList_.ReadFirst();

  SetText(ctl::Text4, settings_.GetSetting(appName_, ToolSetting::Section, ToolSetting::Key, ToolSetting::Default));

  RunToolAtStartup();
  if (job_) SetTimer(hwnd_, kStillRunningTimer, tolvane::Job::kStillRunningMs, nullptr);
  UpdateJobControls();  // the Job menu after the list's first reading
}

// A tool that waits for input, or hangs, when run without arguments would
// otherwise leave the job buttons disabled without a word.
void Form1::StartupStillRunning() {
  KillTimer(hwnd_, kStillRunningTimer);
  if (job_ && job_->Kind() == tolvane::JobKind::Startup) SetStatusText(tolvane::Job::StillRunningText(job_->Name()));
}

void Form1::TabStrip1_Click() {
  const int tab = SelectedTab();
  ShowWindow(Control(ctl::Frame3), tab == 1 ? SW_SHOW : SW_HIDE);
  if (tab == 2) {
    ShowWindow(Control(ctl::Frame1), SW_SHOW);
    fileList_.SelectOption(ctl::Option1);
  } else {
    ShowWindow(Control(ctl::Frame1), SW_HIDE);
  }
  if (tab == 3) {
    ShowWindow(Control(ctl::Frame2), SW_SHOW);
    fileList_.SelectOption(ctl::Option2);
  } else {
    ShowWindow(Control(ctl::Frame2), SW_HIDE);
  }
  ShowWindow(Control(ctl::Frame4), tab == 4 ? SW_SHOW : SW_HIDE);
}

void Form1::about_Click() {
  ShowMessage("Tolvane " TOLVANE_VERSION ", a front end for the qarn script tool, written by the Tolvane developers.",
              "About", MB_ICONINFORMATION);
}

void Form1::exit_Click() {
  // As the close box does: the window's teardown ends a running job (and
  // everything it started), and the program's loop ends with the window.
  if (CloseAllowed()) DestroyWindow(hwnd_);
}

// The start-up run is not the user's work: closing ends it without a word.
bool Form1::CloseAllowed() {
  if (sessionEnding_) return true;
  const std::string running = batch_ ? batch_->RunningText() : job_ ? job_->RunningText() : std::string();
  if (running.empty()) return true;
  if (!AskYesNo(tolvane::CloseQuestion(running))) return false;
  stop_Click();
  return true;
}

// A double-click on a list entry (or Enter in the list) runs the job of the
// page on show.
void Form1::RunPageJob() {
  const int tab = SelectedTab();
  if (tab >= 1 && tab <= 4 && kPageJobs[tab - 1]) ClickJobButton(kPageJobs[tab - 1]);
}

// What a picked file fills: Text3 under ".txt for Compile", else Text1, and
// Text2 follows it. Each field gets the text the job reads back as exactly
// this file (NameField.h: FieldTextFor): "level1" for level1.qb, but
// "a.qb.qb" for a.qb.qb, whose Text2 reads "a.qb" (a.qb.txt).
void Form1::FillNameFields(const std::string& FileName) {
  if (IsOptionSelected(ctl::Option2)) {
    SetText(ctl::Text3, tolvane::FieldTextFrom(FileName, ".txt", ".txt"));
  } else {
    txtName_.Picked();
    SetText(ctl::Text1, tolvane::FieldTextFrom(FileName, ".qb", ".qb"));
    Text1_Change();  // also when the text was already there and no change was told
  }
}

// Typing in "qb file name" carries the name into "txt file name" while that
// still holds what was put there (FollowingField.h).
void Form1::Text1_Change() {
  if (const std::optional<std::string> follows = txtName_.LeadChanged(GetText(ctl::Text1)))
    SetText(ctl::Text2, *follows);
}

void Form1::Text2_Change() { txtName_.Changed(GetText(ctl::Text2)); }
