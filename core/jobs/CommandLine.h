// Command lines of the script tool's jobs and of start-up.
//
// Every name field reaches the tool as exactly one argument holding exactly
// the field's text (with the job's fixed extension), whatever characters it
// holds: a file named "x & del *.txt.qb" is a name, never a second command.
//
// Start-up and Unpack are started directly, so only process creation and the
// tool's C runtime parse them: the tool path is quoted for CreateProcess's
// first word (backslashes literal, no quote possible), every argument by the
// Microsoft C runtime's rules (QuoteArgument).
//
// Decompile and Compile run through cmd.exe, which also parses the line:
//   "<SystemDir>\cmd.exe" /d /e:ON /v:OFF /s /c "<command>"
// /d skips AutoRun commands from the registry, /v:OFF turns delayed expansion
// off (so "!" is an ordinary character even where the registry turns it on),
// /s makes cmd strip exactly the outer pair of quotes and keep the rest as it
// is. Inside <command> every field sits inside quotes, where cmd leaves
// & | < > ( ) ^ @ ; , = alone. What cmd still acts on inside quotes:
//   %   expanded even inside quotes; written as %%cd:~,% (a literal "%" and
//       an empty substring of %cd%), so a name holding %PATH% stays %PATH%;
//   "   would end cmd's quoting; inside a tool argument it is written as ""
//       (cmd's quoting stays on; the C runtime reads "" inside quotes as one
//       literal quote); in the tool path and the redirection target it is
//       refused, since no program path or file name can hold it;
//   CR, LF  end the command for cmd; refused.
// A refused job names the field and the character, and nothing is run.
//
// An empty field becomes an empty quoted word "": the tool receives one
// empty argument (Unpack with no archive name), and an empty tool name makes
// cmd.exe or process creation look for a program named "" (cmd runs nothing,
// CreateProcess fails, which Unpack reports as its usual failure).
#pragma once

#include <string>

namespace tolvane {

// What a job will run, or why it refuses to run.
struct JobCommand {
  bool Refused = false;
  std::string CommandLine;  // when !Refused: the whole line for ShellPipe.Run
  std::string Refusal;      // when Refused: message box text naming the field and the character
};

// The name fields as a refusal names them ("The txt file name ...").
extern const char kQbField[];       // Text1: "qb file name"
extern const char kTxtField[];      // Text2: "txt file name"
extern const char kCompileField[];  // Text3: "file name to compile"
extern const char kArchiveField[];  // Text5: "archive name"

// SystemDir: the system directory (GetSystemDirectoryA), so that cmd.exe is
// run by its full path and never a cmd.exe lying in the current directory
// (a folder of user files, which CreateProcess searches before the system
// directory). Empty leaves "cmd.exe" to CreateProcess's search order.
//
// OutputFile: when not empty, the file cmd.exe redirects the tool's output
// into, in place of Text2 + ".txt" (a Decompile writes a temporary file and
// puts it in place of the text file only once the tool has succeeded). Text2
// is checked all the same, as the name of the file that will be replaced.
JobCommand DecompileCommand(const std::string& Text4, const std::string& Text1, const std::string& Combo1,
                            const std::string& Text2, const std::string& SystemDir,
                            const std::string& OutputFile = std::string());
JobCommand CompileCommand(const std::string& Text4, const std::string& Text3, const std::string& SystemDir);
JobCommand UnpackCommand(const std::string& Text4, const std::string& Text5);
JobCommand StartupCommand(const std::string& Text4);

// One argument quoted by the Microsoft C runtime's rules: always in quotes;
// backslashes are doubled before a quote and before the closing quote, and a
// quote is written as \". The result parses back to exactly Arg.
std::string QuoteArgument(const std::string& Arg);

}  // namespace tolvane
