// Form1: the three jobs and the process killer.
//
// A job only starts the tool: its output, its end and any pipe error come
// back later through the pipe events (Form1Log.cpp). No job looks for an
// earlier child; Run decides what becomes of it.
#include "JFindProcID.h"

#include "Form1.h"

#include "CommandLine.h"
#include "ControlIds.h"
#include "SystemPaths.h"
#include "ToolNames.h"

namespace {
bool RunFailed(int32_t Result) { return Result == ShellPipe::RunNoPipes || Result == ShellPipe::RunNoProcess; }

// A job refused because the tool cannot be given a file's name (ToolNames.h).
tolvane::JobCommand Refused(const toolnames::PassedName& Name) { return tolvane::JobCommand{true, {}, Name.Refusal}; }
using toolnames::NameUse;
using toolnames::PassToTool;
using toolnames::ToolLaunch;
}  // namespace

// Runs a job's command line, or shows why it was refused, and reports the
// start: FailedLine in the log when no child could be started, StartText in
// the status bar when one was.
void Form1::StartJob(const tolvane::JobCommand& Job, const char* FailedLine, const char* StartText) {
  if (Job.Refused) {
    ShowMessage(Job.Refusal, kTitle, 0);
    return;
  }
  if (!pipe_) return;
  const int32_t result = pipe_->Run(Job.CommandLine);
  if (RunFailed(result))
    LogMessage(FailedLine);
  else if (result == ShellPipe::RunStarted)
    SetStatusText(StartText);
}

// Decompile job (tab "Decompile").
void Form1::Command1_Click() {
  const std::string tool = GetText(ctl::Text4);
  const std::string qbName = GetText(ctl::Text1);
  const std::string txtName = GetText(ctl::Text2);
  if (qbName.empty() || txtName.empty()) {
    ShowMessage("No file to DeCompile", kTitle, 0);
  } else {
    // The tool reads the script; cmd.exe itself writes the redirected output.
    const toolnames::PassedName qb = PassToTool(tool, ToolLaunch::ThroughCmd, qbName, ".qb", NameUse::ReadOnly);
    StartJob(qb.Refused ? Refused(qb)
                        : tolvane::DecompileCommand(tool, qb.Text, GetText(ctl::Combo1), txtName, SystemDirectory()),
             "decompile failed!", " Running decompiler query...");
  }
  // On every path, the message box's included: start-up restores it.
  settings_.SaveSetting(appName_, ToolSetting::Section, ToolSetting::Key, tool);
}

// Compile job (tab "Compile").
void Form1::Command2_Click() {
  const std::string txtName = GetText(ctl::Text3);
  if (txtName.empty()) {
    ShowMessage("No file to Compile", kTitle, 0);
    return;
  }
  const std::string tool = GetText(ctl::Text4);
  const toolnames::PassedName txt = PassToTool(tool, ToolLaunch::ThroughCmd, txtName, ".txt", NameUse::NamesOutput);
  StartJob(txt.Refused ? Refused(txt) : tolvane::CompileCommand(tool, txt.Text, SystemDirectory()), "compile failed!",
           " Running compiler query...");
}

// Unpack job (tab "UnPack"): the tool itself is the child, no field is tested.
void Form1::Command4_Click() {
  const std::string tool = GetText(ctl::Text4);
  const toolnames::PassedName prx = PassToTool(tool, ToolLaunch::Direct, GetText(ctl::Text5), "", NameUse::ReadOnly);
  StartJob(prx.Refused ? Refused(prx) : tolvane::UnpackCommand(tool, prx.Text), "Unpack failed!",
           " Running Unpacker query...");
}

// Process killer: every running copy of the tool named by Text4. A job whose
// child (or the tool under its cmd.exe) ends this way finishes through the
// pipe's own polling, like any other job.
void Form1::Command6_Click() { JFindProcID(GetText(ctl::Text4), true); }

std::int32_t Form1::JFindProcID(const std::string& sExeName, bool bKillIt) {
  return ::JFindProcID(sExeName, bKillIt);
}
