// The user's editor: the command that opens a file at a line, and how it is
// started. Portable: no Windows header.
//
// The command is a program and its arguments as a command line writes them
// ("C:\Program Files\Notepad++\notepad++.exe" -n%l "%f"), where %f stands
// for the file's full path, %l for the line (from 1) and %% for a percent
// sign. It is split into words first as Tolvane's own command line is
// (SplitCommandLine: the program by CreateProcess's rules for its first word,
// the arguments by the Microsoft C runtime's), then each
// word's %f and %l are filled in, then the line is written again with every
// argument quoted as it needs (QuoteArgument), so a file's name is always
// one argument, whatever it holds (spaces, &, %, ^), and nothing of it is
// read again as part of the command: the editor is started directly, never
// through cmd.exe. A command without %f gets the file as its last argument.
//
// Refused, with a message naming the file: a name holding a double quote or
// a control character (which no argument can carry to every editor alike),
// and, for an editor that is a batch file (which CreateProcess would hand to
// cmd.exe), a name holding any of " % ! ^ & | < > ( ). Whether the editor is
// a batch file is judged on the program as typed and on the path that is
// started, each as the system takes it (IsBatchFile): "ed.bat." is ed.bat.
//
// An empty command is the system's editor for the file's kind (its edit
// verb, else the Windows folder's Notepad; no line), which the caller starts.
#pragma once

#include <string>
#include <vector>

namespace tolvane {

struct EditorStart {
  bool Refused = false;
  std::string Program;      // when !Refused: the program, as the command names it
  std::string CommandLine;  // when !Refused: the whole line for CreateProcess
  std::string Refusal;      // when Refused: the message
};

// The words of Command: the program first. Empty when there is no program.
std::vector<std::string> EditorWords(const std::string& Command);

// How to start the editor of Command on File (a full path) at Line. Started
// is the path the system starts for the command's program (found and made
// full by the caller), "" to judge the program by the command alone.
EditorStart EditorCommandLine(const std::string& Command, const std::string& Started, const std::string& File,
                              int Line);

// A ready entry of the Editor dialog: the program Program (a full path) with
// the arguments Arguments ("-n%l \"%f\"").
std::string EditorEntry(const std::string& Program, const std::string& Arguments);

// Notepad, the Windows folder's (WindowsDir), by full path, and its line
// for File: a program, or a kind without an edit verb, is shown there, as
// text, and never run.
std::string NotepadPath(const std::string& WindowsDir);
std::string NotepadCommandLine(const std::string& WindowsDir, const std::string& File);

// Explorer's program, the one of WindowsDir.
std::string ExplorerPath(const std::string& WindowsDir);
// Explorer on Folder with File (a name in it) selected, or on Folder alone
// when File is empty; Explorer is the one of WindowsDir, by full path.
// Explorer reads its own options: the path goes in plain quotes, which no
// Windows path holds.
std::string ExplorerCommandLine(const std::string& WindowsDir, const std::string& Folder, const std::string& File);

}  // namespace tolvane
