// The window's running job: one run of the script tool, from the moment its
// child starts to the moment the window has told how it ended. Portable: no
// Windows header; the job runner (JobRunner.h) wires it to the pipe and the files.
//
// A window runs one job at a time (the start-up run of the tool included):
// while one runs, the three job buttons are disabled, and they get the states
// the option buttons give them back when it ends.
//
// How a job ends is told honestly: exit code 0 is the only success. Any
// other exit code is a failure, shown with the code in decimal ("259"),
// except a code from 0xC0000000 up: that range holds the system's statuses
// (a crash ends a process with its exception's code), shown in hexadecimal
// with its meaning where the table in Job.cpp names it ("0xC0000005 (access
// violation)"); a tool's "exit(-1)" is in that range and reads 0xFFFFFFFF. A job ended by Stop, by the kill
// button, a pipe error, an exception leaving the pipe's tick or an exit code
// that could not be read is no success either.
//
// A Decompile does not write the user's NAME.txt while the tool runs: a tool
// that fails would leave it empty or cut short. The tool's output goes into
// a temporary file beside NAME.txt instead, which replaces NAME.txt only
// when the job succeeds; every other end removes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tolvane {

// List: the UnPack page's Contents, the tool's listing of an archive (-p l),
// which writes nothing.
enum class JobKind { Startup, Decompile, Compile, Unpack, Pack, List };

// The status bar's text once a job, or a batch of them, is over.
extern const char kDoneStatus[];     // " Done."
extern const char kFailedStatus[];   // " Failed."
extern const char kStoppedStatus[];  // " Stopped."

// How a job ended, as the log and the status bar tell it.
struct JobOutcome {
  bool Succeeded = false;  // exit code 0: a Decompile's output may replace NAME.txt
  std::string Line;        // the red log line, without its line end
  std::string Status;      // the status bar's text
};

class Job {
 public:
  // OutputFile and TemporaryFile: a Decompile's NAME.txt and the file
  // cmd.exe writes meanwhile (both as the command line names them); empty
  // for the other kinds. Name: what the job is for, as the user knows it
  // (the script's or the archive's name as typed; the tool's file name for
  // start-up).
  Job(JobKind Kind, std::string CommandLine, std::string OutputFile = {}, std::string TemporaryFile = {},
      std::string Name = {});

  JobKind Kind() const { return kind_; }
  const std::string& CommandLine() const { return commandLine_; }
  const std::string& OutputFile() const { return outputFile_; }
  const std::string& TemporaryFile() const { return temporaryFile_; }
  const std::string& Name() const { return name_; }
  // Whether the kill button has ended the job's tool.
  bool KilledByButton() const { return killedByButton_; }
  void MarkKilledByButton() { killedByButton_ = true; }

  // The status bar's text while the job runs; empty for start-up, which
  // leaves the bar as it is.
  static std::string StartText(JobKind Kind);
  // The red line when the child could not be started.
  static std::string NotStartedLine(JobKind Kind);
  // The status bar's text then: " Failed." (the bar would otherwise go on
  // saying " Done." of the job before); empty for start-up, whose end is a
  // report and leaves the bar as it is.
  static std::string NotStartedStatus(JobKind Kind);
  // The red line that opens a started job's output, naming what it works on:
  // "14:05:09 Decompile level1.qb -> level1.txt", "14:05:09 Compile
  // level1.txt", "14:05:09 Unpack qb_scripts.prx" (Input: the script or
  // archive; Output: a Decompile's text file). Empty for start-up, whose run
  // only shows what the tool says of itself. A job the user did not start
  // by its button says why after the time: "14:05:09 level1.txt saved:
  // Compile level1.txt" (Cause "level1.txt saved").
  static std::string StartLine(JobKind Kind, const std::string& Input, const std::string& Output,
                               const std::string& TimeOfDay, const std::string& Cause = std::string());

  // The child ended by itself (or was ended from outside) with ExitCode.
  static JobOutcome Exited(int32_t ExitCode, const std::string& TimeOfDay);
  // The child of this job ended by itself with ExitCode: as Exited, except
  // for the start-up run. That run has no arguments, and a real tool often
  // answers it with its usage and exit code 1, so its end is a report, not
  // a failure: exit code 0 is still " Done.", any other gives
  // "<time> qarn.exe exited with code 1." and an empty status bar.
  JobOutcome EndedWith(int32_t ExitCode, const std::string& TimeOfDay) const;
  // What runs, as the close question names it: "Decompile level1"; empty
  // for the start-up run, which closing ends without asking.
  std::string RunningText() const;

  // The status bar's text once the start-up run has gone on for
  // kStillRunningMs without an end: " qarn.exe is still running; Esc stops it."
  static std::string StillRunningText(const std::string& Tool);
  static constexpr int kStillRunningMs = 3000;

  // The same with the system's reason (its own message, e.g. "Access denied.").
  static std::string NotStartedLine(JobKind Kind, const std::string& SystemMessage);

  // The kill button (JobsPart::OnKillClicked) ended the job's tool.
  static JobOutcome Killed(int32_t ExitCode, const std::string& TimeOfDay);
  // The child ended, but its exit code could not be read (SystemError: why).
  static JobOutcome CodeUnread(uint32_t SystemError, const std::string& TimeOfDay);
  // How an exit code reads in the red line: "1", "259", "0xFFFFFFFF",
  // "0xC0000005 (access violation)".
  static std::string ExitCodeText(int32_t ExitCode);
  // The user stopped the job.
  static JobOutcome Stopped(const std::string& TimeOfDay);
  // A pipe error or an exception ended the job; Reason is its red line.
  static JobOutcome Broken(std::string Reason);
  // The tool succeeded but its output could not take the place of OutputFile;
  // Reason: the system's sentence for why ("Access denied.").
  static JobOutcome NotReplaced(const std::string& OutputFile, const std::string& Reason, const std::string& TimeOfDay);
  // The job's output was never begun: the temporary file beside OutputFile
  // could not be made (Reason as above). The job does not run.
  static JobOutcome NotWritable(const std::string& OutputFile, const std::string& Reason, const std::string& TimeOfDay);
  // File, which the job would replace, is read-only: the job fails and File
  // stays as it is ("<time> level1.txt is read-only; it was not replaced.").
  static JobOutcome ReadOnly(const std::string& File, const std::string& TimeOfDay);
  // The user answered No to replacing OutputFile: the job's work is dropped
  // ("<time> level1.txt kept; the decompiled text was not written."), and
  // the same for an Unpack's files ("<time> existing .qb files kept; nothing
  // was unpacked."). No failure: the status bar says " Done.".
  static JobOutcome Kept(const std::string& OutputFile, const std::string& TimeOfDay);
  // The user kept OutputFile and had the decompiled text saved beside it as
  // SavedAs: "<time> level1.txt kept; the decompiled text was saved as
  // level1.decompiled.txt." (" Done.").
  static JobOutcome KeptAndSaved(const std::string& OutputFile, const std::string& SavedAs,
                                 const std::string& TimeOfDay);
  static JobOutcome UnpackKept(const std::string& TimeOfDay);
  // The same for a Pack's archive: "<time> qb_scripts.prx kept; nothing was packed."
  static JobOutcome PackKept(const std::string& Archive, const std::string& TimeOfDay);

 private:
  JobKind kind_;
  std::string commandLine_;
  std::string outputFile_;
  std::string temporaryFile_;
  std::string name_;
  bool killedByButton_ = false;
};

// The question before the window closes while What runs ("Decompile level1",
// "Decompile All, 37 of 300"): "A job is running (What). Stop it and close?"
std::string CloseQuestion(const std::string& What);

// The file a job replaces, from the text of the name field that names it
// (txtNameField for a Decompile, compileNameField for a Compile) as the job reads that text
// (NameField.h): a Decompile writes NAME.txt; a Compile hands the tool
// NAME.txt, and the tool writes its output under that name with ".txt"
// dropped and ".qb" added, so "x.qb" (the file x.qb.txt) makes x.qb.qb, not
// x.qb. Empty for the kinds that replace no file of a name field.
std::string ReplacedFile(JobKind Kind, const std::string& FieldText);

// The temporary file that stands in for File while a job writes it: in the
// same folder (so that the final rename never crosses a volume), named after
// this process and a serial number, and never "*.txt" or "*.qb", so the file
// list does not show it: "sub\out.txt" -> "sub\.tolvane-1234-1.tmp".
std::string TemporaryFileBeside(const std::string& File, uint32_t ProcessId, uint32_t Serial);

// A temporary folder a job's tool writes into, inside the folder its files go
// to, named as the temporary files are: ".tolvane-1234-1.unpack".
std::string TemporaryFolderName(uint32_t ProcessId, uint32_t Serial);
// The process whose temporary file or folder Name is (".tolvane-1234-7.tmp",
// ".tolvane-1234-1.unpack": 1234); 0 for any other name.
uint32_t TemporaryOwner(const std::string& Name);

// The one question before a single job changes a file the user has:
//   "level1.txt differs from what level1.qb decompiles to. Replace it?"
std::string ReplaceTextQuestion(const std::string& TextFile, const std::string& CompiledFile);
//   "Unpack replaces 3 existing .qb files. Replace them?"
// Where the question's "Keep Mine and Save the Decompiled Text as ..." puts
// the decompiled text of TextFile: "sub\level1.txt" -> "sub\level1.decompiled.txt".
std::string DecompiledCopyName(const std::string& TextFile);
std::string UnpackReplaceQuestion(std::size_t Count);
//   "qb_scripts.prx exists. Replace it with the 40 listed scripts?"
std::string PackReplaceQuestion(const std::string& Archive, std::size_t Count);

// A Pack's refusals: no script listed, no archive named (its own field and
// the UnPack page's both empty), and names that fit on no command line when
// the tool (ToolName) offers no list file: "The 2,000 listed scripts do not
// fit on one command line (61,234 characters, at most 32,766), and qarn.exe
// takes no list file (@LIST). Nothing was run."
extern const char kNoScriptsToPack[];  // "No .qb file to Pack"
extern const char kNoArchiveToPack[];  // "No archive to Pack"
// Contents with the UnPack page's archive field empty.
extern const char kNoArchiveToList[];  // "No archive to list"
std::string PackTooLongRefusal(std::size_t Count, std::size_t Length, std::size_t Longest, const std::string& ToolName);
// What a Pack's first red line says it packs: "40 scripts", "1 script".
std::string ScriptCount(std::size_t Count);

// Which job buttons can be pressed: none while a job runs; otherwise Unpack,
// Contents and Pack, and Decompile or Compile as the option buttons choose.
struct JobButtons {
  bool Decompile = false;
  bool Compile = false;
  bool Unpack = false;
  bool Pack = false;
  bool Contents = false;
};
JobButtons JobButtonStates(bool JobRunning, bool DecompileChosen);

}  // namespace tolvane
