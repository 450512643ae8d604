// Form1: start-up, About, and closing.
#include "ui/Form1.h"

#include "core/jobs/JobRules.h"
#include "generated/TolvaneVersion.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

void Form1::OnLoad() {
  fileList_.ReadFirst();

  SetText(ctl::toolField, settings_.GetSetting(appName_, ToolSetting::Section, ToolSetting::Key, ToolSetting::Default));
  ShowCompileOnSave(settings_.GetFlag(appName_, CompileOnSaveSetting::Section, CompileOnSaveSetting::Key));

  RunToolAtStartup();
  UpdateJobControls();  // the Job menu after the list's first reading
}

void Form1::OnAboutClicked() {
  ShowMessage("Tolvane " TOLVANE_VERSION ", a front end for the qarn script tool, written by the Tolvane developers.",
              "About", MB_ICONINFORMATION);
}

void Form1::OnExitClicked() {
  // As the close box does: the window's teardown ends a running job (and
  // everything it started), and the program's loop ends with the window.
  if (CloseAllowed()) DestroyWindow(hwnd_);
}

// The start-up run is not the user's work: closing ends it without a word.
bool Form1::CloseAllowed() {
  if (sessionEnding_) return true;
  const std::string running = runner_.RunningText();
  if (running.empty()) return true;
  if (!AskYesNo(CloseQuestion(running))) return false;
  OnStopClicked();
  return true;
}

}  // namespace tolvane
