/*
 * Turns a job's kind and the way it ended into the texts the window shows, and works out the file
 * names and button states that go with it. The outcome functions keep no state: each fills a
 * JobOutcome whose Succeeded flag decides in Form1::EndJob whether the temporary file is
 * committed. Exited sets that flag for exit code 0 alone.
 */
#include "Job.h"

#include <utility>

#include "FormText.h"
#include "NameField.h"

namespace tolvane {

const char kDoneStatus[] = " Done.";
const char kFailedStatus[] = " Failed.";
const char kStoppedStatus[] = " Stopped.";

Job::Job(JobKind Kind, std::string CommandLine, std::string OutputFile, std::string TemporaryFile)
    : kind_(Kind),
      commandLine_(std::move(CommandLine)),
      outputFile_(std::move(OutputFile)),
      temporaryFile_(std::move(TemporaryFile)) {}

std::string Job::StartText(JobKind Kind) {
  switch (Kind) {
    case JobKind::Decompile:
      return " Running decompiler query...";
    case JobKind::Compile:
      return " Running compiler query...";
    case JobKind::Unpack:
      return " Running Unpacker query...";
    case JobKind::Startup:
      break;
  }
  // Start-up lands here; StartJob leaves the status bar alone when the text is empty.
  return std::string();
}

std::string Job::NotStartedLine(JobKind Kind) {
  switch (Kind) {
    case JobKind::Decompile:
      return "decompile failed!";
    case JobKind::Compile:
      return "compile failed!";
    case JobKind::Unpack:
      return "Unpack failed!";
    case JobKind::Startup:
      break;
  }
  return std::string();
}

std::string Job::StartLine(JobKind Kind, const std::string& Input, const std::string& Output,
                           const std::string& TimeOfDay) {
  switch (Kind) {
    case JobKind::Decompile:
      return TimeOfDay + " Decompile " + Input + " -> " + Output;
    case JobKind::Compile:
      return TimeOfDay + " Compile " + Input;
    case JobKind::Unpack:
      return TimeOfDay + " Unpack " + Input;
    case JobKind::Startup:
      break;
  }
  return std::string();
}

JobOutcome Job::Exited(int32_t ExitCode, const std::string& TimeOfDay) {
  if (ExitCode == 0) return {true, CompleteText(TimeOfDay), kDoneStatus};
  return {false, TimeOfDay + " failed, exit code " + std::to_string(ExitCode) + ".", kFailedStatus};
}

JobOutcome Job::Stopped(const std::string& TimeOfDay) { return {false, TimeOfDay + " stopped.", kStoppedStatus}; }

// The reason becomes the whole line, with no time of day put before it.
JobOutcome Job::Broken(std::string Reason) { return {false, std::move(Reason), kFailedStatus}; }

// EndJob puts this in place of a successful outcome when the commit fails, so the job counts as
// failed although the tool returned 0.
JobOutcome Job::NotReplaced(const std::string& OutputFile, uint32_t SystemError, const std::string& TimeOfDay) {
  return {false,
          TimeOfDay + " failed, " + OutputFile + " could not be replaced (system error " + std::to_string(SystemError) +
              ").",
          kFailedStatus};
}

std::string ReplacedFile(JobKind Kind, const std::string& FieldText) {
  const std::string name = NameAsTyped(FieldText, ".txt");
  switch (Kind) {
    case JobKind::Decompile:
      return name + ".txt";
    case JobKind::Compile:
      return name + ".qb";
    case JobKind::Unpack:
    case JobKind::Startup:
      break;
  }
  return std::string();
}

std::string TemporaryFileBeside(const std::string& File, uint32_t ProcessId, uint32_t Serial) {
  // The folder part as written, drive-relative "C:" included.
  const std::size_t cut = File.find_last_of("\\/:");
  // The separator stays in the folder part: "C:out.txt" gives "C:" and so "C:.tolvane-1234-1.tmp",
  // still relative to that drive's current folder. A bare "out.txt" gives an empty folder part.
  const std::string folder = cut == std::string::npos ? std::string() : File.substr(0, cut + 1);
  return folder + ".tolvane-" + std::to_string(ProcessId) + "-" + std::to_string(Serial) + ".tmp";
}

JobButtons JobButtonStates(bool JobRunning, bool DecompileChosen) {
  if (JobRunning) return {};
  return {DecompileChosen, !DecompileChosen, true};
}

}  // namespace tolvane
