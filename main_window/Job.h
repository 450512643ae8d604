// The window's running job: one run of the script tool, from the moment its
// child starts to the moment the window has told how it ended. Portable: no
// Windows header; Form1 wires it to the pipe, the files and the controls.
//
// A window runs one job at a time (the start-up run of the tool included):
// while one runs, the three job buttons are disabled, and they get the states
// the option buttons give them back when it ends.
//
// How a job ends is told honestly: exit code 0 is the only success. Any
// other exit code is a failure, shown with the code in decimal as a signed
// number, the way cmd.exe's %ERRORLEVEL% shows it (a tool's "exit(-1)" reads
// -1, not 4294967295), except a code from 0xC0000000 up: that is a system
// status (a crash ends a process with its exception's code), shown in
// hexadecimal with its meaning where the table in Job.cpp names it
// ("0xC0000005 (access violation)"). A job ended by Stop, by the kill
// button, a pipe error, an exception leaving the pipe's tick or an exit code
// that could not be read is no success either.
//
// A Decompile does not write the user's NAME.txt while the tool runs: a tool
// that fails would leave it empty or cut short. The tool's output goes into
// a temporary file beside NAME.txt instead, which replaces NAME.txt only
// when the job succeeds; every other end removes it.
#pragma once

#include <cstdint>
#include <string>

namespace tolvane {

enum class JobKind { Startup, Decompile, Compile, Unpack };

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
  // for the other kinds.
  Job(JobKind Kind, std::string CommandLine, std::string OutputFile = {}, std::string TemporaryFile = {});

  JobKind Kind() const { return kind_; }
  const std::string& CommandLine() const { return commandLine_; }
  const std::string& OutputFile() const { return outputFile_; }
  const std::string& TemporaryFile() const { return temporaryFile_; }
  // Whether the kill button has ended the job's tool.
  bool KilledByButton() const { return killedByButton_; }
  void MarkKilledByButton() { killedByButton_ = true; }

  // The status bar's text while the job runs; empty for start-up, which
  // leaves the bar as it is.
  static std::string StartText(JobKind Kind);
  // The red line when the child could not be started.
  static std::string NotStartedLine(JobKind Kind);
  // The same with the system's reason (its own message, e.g. "Access denied.").
  static std::string NotStartedLine(JobKind Kind, const std::string& SystemMessage);

  // The child ended by itself (or was ended from outside) with ExitCode.
  static JobOutcome Exited(int32_t ExitCode, const std::string& TimeOfDay);
  // The kill button (Form1::Command6_Click) ended the job's tool.
  static JobOutcome Killed(int32_t ExitCode, const std::string& TimeOfDay);
  // The child ended, but its exit code could not be read (SystemError: why).
  static JobOutcome CodeUnread(uint32_t SystemError, const std::string& TimeOfDay);
  // How an exit code reads in the red line: "-1", "259", "0xC0000005
  // (access violation)".
  static std::string ExitCodeText(int32_t ExitCode);
  // The user stopped the job.
  static JobOutcome Stopped(const std::string& TimeOfDay);
  // A pipe error or an exception ended the job; Reason is its red line.
  static JobOutcome Broken(std::string Reason);
  // The tool succeeded but its output could not take the place of OutputFile
  // (SystemError: the system's error code).
  static JobOutcome NotReplaced(const std::string& OutputFile, uint32_t SystemError, const std::string& TimeOfDay);

 private:
  JobKind kind_;
  std::string commandLine_;
  std::string outputFile_;
  std::string temporaryFile_;
  bool killedByButton_ = false;
};

// The file a job replaces, from the text of the name field that names it
// (Text2 for a Decompile, Text3 for a Compile) as the job reads that text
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

// Which job buttons can be pressed: none while a job runs; otherwise Unpack,
// and Decompile or Compile as the option buttons choose.
struct JobButtons {
  bool Decompile = false;
  bool Compile = false;
  bool Unpack = false;
};
JobButtons JobButtonStates(bool JobRunning, bool DecompileChosen);

}  // namespace tolvane
