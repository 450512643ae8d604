// Command lines of the script tool's jobs and of start-up.
//
// Every name field reaches the tool as exactly one argument holding exactly
// the field's text (with the job's fixed extension), whatever characters it
// holds: a file named "x & del *.txt.qb" is a name, never a second command
// (a batch-file tool refuses the characters it cannot be given safely).
//
// Each job starts the tool it has found (ToolNames.h, by full path) in one
// of two ways, chosen by the tool's extension:
//
// A program (.exe, .com, anything but a batch file) is started directly, so
// only process creation and the tool's C runtime parse the line: the tool
// path is quoted for CreateProcess's first word (backslashes literal, no
// quote possible), every argument by the Microsoft C runtime's rules
// (QuoteArgument). The tool is the job's process, and its exit code is the
// job's. A Decompile's output file is the tool's standard output by handle
// (ShellPipe::RunOptions), not a redirection.
//
// A batch file (.bat, .cmd) can only run under cmd.exe (CreateProcess itself
// starts one for it, with a line cmd.exe parses as it likes), so it is run
// through cmd.exe by a line of its own:
//   "<SystemDir>\cmd.exe" /d /e:ON /v:OFF /s /c ""<tool>" <arguments>"
// /d skips AutoRun commands from the registry, /v:OFF turns delayed expansion
// off (so "!" is an ordinary character even where the registry turns it on),
// /s makes cmd strip exactly the outer pair of quotes and keep the rest as it
// is. The tool path sits inside quotes, where cmd leaves
// & | < > ( ) ^ @ ; , = alone; a "%" in it is written as %%cd:~,% (a literal
// "%" and an empty substring of %cd%). Every argument is quoted too, but a
// batch file reads its arguments again each time it uses one (%~1 takes the
// quotes off, CALL expands "%" once more), so no quoting keeps them safe
// there: an argument holding any of " % ! ^ & | < > ( ) or a line break is
// refused, naming the field and the character. The decompile option
// (decompileOption) is written as it is, as for a program, and checked the same way.
//
// A refused job names the field and the character, and nothing is run.
//
// An empty field becomes an empty quoted word "": the tool receives one
// empty argument (Unpack with no archive name).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tolvane {

// What a job will run, or why it refuses to run.
struct JobCommand {
  bool Refused = false;
  std::string CommandLine;  // when !Refused: the whole line for ShellPipe.Run
  std::string Refusal;      // when Refused: message box text naming the field and the character
};

// The name fields as a refusal names them ("The txt file name ...").
extern const char kQbField[];       // qbNameField: "qb file name"
extern const char kTxtField[];      // txtNameField: "txt file name"
extern const char kCompileField[];  // compileNameField: "file name to compile"
extern const char kArchiveField[];  // archiveField: "archive name"

// What a batch file reads again each time it uses an argument (see above):
// a quote, % ! ^ & | < > ( ) and a line break; no quoting keeps them safe.
extern const char kBatchUnsafe[];

// Whether the tool at Path runs as a batch file: its extension is ".bat" or
// ".cmd" (in any case) once the system has taken its trailing dots and
// blanks and a "::$DATA" off (StartedName, ProgramName.h): "qarn.bat." and
// "qarn.bat " start qarn.bat under cmd.exe all the same.
bool IsBatchFile(const std::string& Path);

// Tool: the tool as the job starts it (found by ToolNames.h: a full path).
// SystemDir: the system directory (GetSystemDirectoryA), so that cmd.exe,
// for a batch file, is run by its full path and never a cmd.exe lying in the
// current directory. Empty leaves "cmd.exe" to CreateProcess's search order.
//
// Decompile: Output is checked as the name of the file that will be replaced
// (the tool's standard output goes into a temporary file beside it).
JobCommand DecompileCommand(const std::string& Tool, const std::string& Script, const std::string& Option,
                            const std::string& Output, const std::string& SystemDir);
JobCommand CompileCommand(const std::string& Tool, const std::string& Script, const std::string& SystemDir);
JobCommand UnpackCommand(const std::string& Tool, const std::string& Archive, const std::string& SystemDir);
// Contents: the tool lists the Archive (-p l) and writes nothing.
JobCommand ListCommand(const std::string& Tool, const std::string& Archive, const std::string& SystemDir);
JobCommand StartupCommand(const std::string& Tool, const std::string& SystemDir);

// Pack: the tool makes Archive (the job's temporary archive) of Scripts,
// each an argument of its own, each by the name given (a name beginning with
// "@", which the tool would read as a list file, as ".\@name"). Each script
// is checked as a name field is, and a refusal names it ("The listed script
// "a&b.qb" holds ...").
JobCommand PackCommand(const std::string& Tool, const std::string& Archive, const std::vector<std::string>& Scripts,
                       const std::string& SystemDir);
// The same with the names in the list file ListFile: tool -p c ARCHIVE @LIST.
JobCommand PackListCommand(const std::string& Tool, const std::string& Archive, const std::string& ListFile,
                           const std::string& SystemDir);
// A list file's text: the names as they are, one a line (CR LF), UTF-8.
std::string ListFileText(const std::vector<std::string>& Names);
// Whether a tool's usage text (what it prints when run without arguments)
// offers a list file: it names "@LIST".
bool UsageOffersListFile(const std::string& Usage);

// The longest line process creation takes: 32,767 UTF-16 units with the
// final null. cmd.exe, which runs a batch file, takes 8,191 characters.
constexpr std::size_t kLongestCommandLine = 32766;
constexpr std::size_t kLongestCmdLine = 8191;
// Whether Line (UTF-8) fits, counted in UTF-16 units; Batch: it runs
// through cmd.exe.
bool FitsCommandLine(const std::string& Line, bool Batch);

// One argument quoted by the Microsoft C runtime's rules: always in quotes;
// backslashes are doubled before a quote and before the closing quote, and a
// quote is written as \". The result parses back to exactly Arg.
std::string QuoteArgument(const std::string& Arg);

}  // namespace tolvane
