// EditorLauncher: the user's editor started on a file at a line, Explorer
// on a folder, and the editors found installed for the Editor dialog.
//
// A command (EditorCommand.h) starts its program directly by CreateProcess,
// with the line EditorCommandLine wrote: never cmd.exe. A program named
// without a folder is looked for on the PATH only, never in the scripts'
// folder (where a planted notepad++.exe would otherwise run). Whether the
// program is a batch file is judged on the path CreateProcess is given.
//
// The empty command is the system's editor for the file's kind (no line):
// for a text file (OpenedFile.h) whose kind has an "edit" verb, that verb by
// ShellExecuteEx, the kind named, from shell32 (loaded from the system
// folder when first needed, SystemFunction.h); for any other file, a
// program included, the Windows folder's Notepad, which shows it as text.
// Never the "open" verb, and never a verb for a program: Wine's shell runs
// the file itself for a verb its kind lacks.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tolvane {

// A ready entry of the Editor dialog.
struct EditorChoice {
  std::string Name;     // "Notepad++"
  std::string Command;  // "\"C:\\Program Files\\Notepad++\\notepad++.exe\" -n%l \"%f\""
};

class EditorLauncher {
 public:
  // Notepad++, Visual Studio Code and Sublime Text where they are installed:
  // by their App Paths entries (the current user's, then the machine's),
  // else by their entries in Apps & features (InstallLocation, DisplayIcon);
  // only where the program file exists.
  static std::vector<EditorChoice> InstalledEditors();

  // Starts Command's editor on File (a full path) at Line, in File's folder.
  // "" when it started, else the message to show (or the refusal).
  static std::string Open(HWND Owner, const std::string& Command, const std::string& File, int Line);

  // Explorer (the Windows folder's, by full path) on Folder with File (a
  // name in it) selected, or on Folder when File is empty. "" or the message.
  static std::string ShowInExplorer(const std::string& Folder, const std::string& File);
};

}  // namespace tolvane
