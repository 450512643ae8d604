#include "core/jobs/Job.h"

#include <utility>

#include "core/files/FileRules.h"
#include "core/jobs/fields/FormText.h"
#include "core/jobs/fields/NameField.h"

namespace tolvane {

namespace {
// An array rather than a pointer: TemporaryOwner takes its length with sizeof.
const char kTemporaryPrefix[] = ".tolvane-";
}

const char kDoneStatus[] = " Done.";
const char kFailedStatus[] = " Failed.";
const char kStoppedStatus[] = " Stopped.";

Job::Job(JobKind Kind, std::string CommandLine, std::string OutputFile, std::string TemporaryFile, std::string Name)
    : kind_(Kind),
      commandLine_(std::move(CommandLine)),
      outputFile_(std::move(OutputFile)),
      temporaryFile_(std::move(TemporaryFile)),
      name_(std::move(Name)) {}

std::string Job::StartText(JobKind Kind) {
  switch (Kind) {
    case JobKind::Decompile:
      return " Running decompiler query...";
    case JobKind::Compile:
      return " Running compiler query...";
    case JobKind::Unpack:
      return " Running Unpacker query...";
    case JobKind::Pack:
      return " Running Packer query...";
    case JobKind::List:
      return " Running Contents query...";
    case JobKind::Startup:
      break;
  }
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
    case JobKind::Pack:
      return "Pack failed!";
    case JobKind::List:
      return "Contents failed!";
    case JobKind::Startup:
      return "The tool could not be started!";
  }
  return std::string();
}

std::string Job::NotStartedStatus(JobKind Kind) {
  return Kind == JobKind::Startup ? std::string() : std::string(kFailedStatus);
}

std::string Job::StartLine(JobKind Kind, const std::string& Input, const std::string& Output,
                           const std::string& TimeOfDay, const std::string& Cause) {
  const std::string opening = Cause.empty() ? TimeOfDay + " " : TimeOfDay + " " + Cause + ": ";
  switch (Kind) {
    case JobKind::Decompile:
      return opening + "Decompile " + Input + " -> " + Output;
    case JobKind::Compile:
      return opening + "Compile " + Input;
    case JobKind::Unpack:
      return opening + "Unpack " + Input;
    case JobKind::Pack:
      return opening + "Pack " + Input + " -> " + Output;
    case JobKind::List:
      return opening + "Contents " + Input;
    case JobKind::Startup:
      break;
  }
  return std::string();
}

std::string Job::NotStartedLine(JobKind Kind, const std::string& SystemMessage) {
  const std::string line = NotStartedLine(Kind);
  // Without a system message the line ends as it is, with no blank after it.
  return SystemMessage.empty() ? line : line + " " + SystemMessage;
}

namespace {

// The system statuses a tool most often ends with, by the names Windows'
// ntstatus.h documents for them (a small table rather than ntdll's message
// table: those texts carry inserts such as "The instruction at 0x%p
// referenced memory at 0x%p", which a log line cannot fill in).
struct Status {
  uint32_t Code;
  const char* Meaning;
};
// Searched from the top by ExitCodeText, so the order is free. Only codes from 0xC0000000 up get
// that far; a lower one added here would never be found.
const Status kStatuses[] = {
    {0xC0000005u, "access violation"},
    {0xC0000017u, "out of memory"},
    {0xC000001Du, "illegal instruction"},
    {0xC0000025u, "noncontinuable exception"},
    {0xC000008Cu, "array bounds exceeded"},
    {0xC000008Eu, "floating-point division by zero"},
    {0xC0000094u, "integer division by zero"},
    {0xC0000095u, "integer overflow"},
    {0xC0000096u, "privileged instruction"},
    {0xC00000FDu, "stack overflow"},
    {0xC0000135u, "a DLL was not found"},
    {0xC0000139u, "an entry point was not found"},
    {0xC0000142u, "a DLL failed to initialize"},
    {0xC000013Au, "ended by Ctrl+C"},
    {0xC0000374u, "heap corruption"},
    {0xC0000409u, "stack buffer overrun"},
    {0xC0000417u, "invalid parameter passed to the C runtime"},
};

std::string Hex(uint32_t Code) {
  const char digits[] = "0123456789ABCDEF";
  std::string text = "0x";
  // Goes from the highest four bits to the lowest, so there are eight digits each time.
  for (int shift = 28; shift >= 0; shift -= 4) text += digits[(Code >> shift) & 0xF];
  return text;
}

}  // namespace

std::string Job::ExitCodeText(int32_t ExitCode) {
  const uint32_t code = static_cast<uint32_t>(ExitCode);
  // The comparison is unsigned but the decimal text is signed: 1 gives "1", 0x80000003 gives
  // "-2147483645", and -1 is 0xFFFFFFFF and goes on to the hexadecimal form.
  if (code < 0xC0000000u) return std::to_string(ExitCode);
  for (const Status& status : kStatuses)
    if (status.Code == code) return Hex(code) + " (" + status.Meaning + ")";
  // A status the table does not name is still shown, by its number alone.
  return Hex(code);
}

JobOutcome Job::Exited(int32_t ExitCode, const std::string& TimeOfDay) {
  if (ExitCode == 0) return {true, CompleteText(TimeOfDay), kDoneStatus};
  return {false, TimeOfDay + " failed, exit code " + ExitCodeText(ExitCode) + ".", kFailedStatus};
}

JobOutcome Job::Killed(int32_t ExitCode, const std::string& TimeOfDay) {
  // The code is only shown, not judged: a killed tool that ends with 0 has still not succeeded.
  return {false, TimeOfDay + " ended by the kill button, exit code " + ExitCodeText(ExitCode) + ".", kFailedStatus};
}

JobOutcome Job::CodeUnread(uint32_t SystemError, const std::string& TimeOfDay) {
  return {
      false,
      TimeOfDay + " failed, the tool's exit code could not be read (system error " + std::to_string(SystemError) + ").",
      kFailedStatus};
}

JobOutcome Job::EndedWith(int32_t ExitCode, const std::string& TimeOfDay) const {
  // This end needs the job itself, for its kind and name; the other ends are static.
  if (kind_ != JobKind::Startup || ExitCode == 0) return Exited(ExitCode, TimeOfDay);
  return {false, TimeOfDay + " " + name_ + " exited with code " + std::to_string(ExitCode) + ".", std::string()};
}

std::string Job::RunningText() const {
  switch (kind_) {
    case JobKind::Decompile:
      return "Decompile " + name_;
    case JobKind::Compile:
      return "Compile " + name_;
    case JobKind::Unpack:
      return "Unpack " + name_;
    case JobKind::Pack:
      return "Pack " + name_;
    case JobKind::List:
      return "Contents " + name_;
    case JobKind::Startup:
      break;
  }
  return std::string();
}

std::string Job::StillRunningText(const std::string& Tool) { return " " + Tool + " is still running; Esc stops it."; }

std::string CloseQuestion(const std::string& What) { return "A job is running (" + What + "). Stop it and close?"; }

JobOutcome Job::Stopped(const std::string& TimeOfDay) { return {false, TimeOfDay + " stopped.", kStoppedStatus}; }

// Reason is the whole line. No time is put before it, so a caller who wants one must include it.
JobOutcome Job::Broken(std::string Reason) { return {false, std::move(Reason), kFailedStatus}; }

JobOutcome Job::NotReplaced(const std::string& OutputFile, const std::string& Reason, const std::string& TimeOfDay) {
  // Reason closes the sentence, so it has to bring its own full stop.
  return {false, TimeOfDay + " failed, " + OutputFile + " could not be replaced: " + Reason, kFailedStatus};
}

JobOutcome Job::NotWritable(const std::string& OutputFile, const std::string& Reason, const std::string& TimeOfDay) {
  return {false, TimeOfDay + " failed, " + OutputFile + " could not be written: " + Reason, kFailedStatus};
}

JobOutcome Job::ReadOnly(const std::string& File, const std::string& TimeOfDay) {
  return {false, TimeOfDay + " " + File + " is read-only; it was not replaced.", kFailedStatus};
}

// The user's own choice: no failure in the status bar.
JobOutcome Job::Kept(const std::string& OutputFile, const std::string& TimeOfDay) {
  // Succeeded stays false although the status reads " Done.": whether the output may replace the
  // file is told by Succeeded, not by the status text.
  return {false, TimeOfDay + " " + OutputFile + " kept; the decompiled text was not written.", kDoneStatus};
}

JobOutcome Job::KeptAndSaved(const std::string& OutputFile, const std::string& SavedAs,
                              const std::string& TimeOfDay) {
  return {false, TimeOfDay + " " + OutputFile + " kept; the decompiled text was saved as " + SavedAs + ".",
          kDoneStatus};
}

JobOutcome Job::UnpackKept(const std::string& TimeOfDay) {
  return {false, TimeOfDay + " existing .qb files kept; nothing was unpacked.", kDoneStatus};
}

JobOutcome Job::PackKept(const std::string& Archive, const std::string& TimeOfDay) {
  return {false, TimeOfDay + " " + Archive + " kept; nothing was packed.", kDoneStatus};
}

std::string ReplacedFile(JobKind Kind, const std::string& FieldText) {
  const std::string name = NameAsTyped(FieldText, ".txt");
  switch (Kind) {
    case JobKind::Decompile:
      return name + ".txt";
    case JobKind::Compile:
      return name + ".qb";
    case JobKind::Unpack:
    case JobKind::Pack:
    case JobKind::List:
    case JobKind::Startup:
      break;
  }
  return std::string();
}

std::string TemporaryFileBeside(const std::string& File, uint32_t ProcessId, uint32_t Serial) {
  // The folder part as written, drive-relative "C:" included.
  const std::size_t cut = File.find_last_of("\\/:");
  // The separator stays with the folder, so "C:out.txt" for process 1234 and serial 1 gives
  // "C:.tolvane-1234-1.tmp".
  const std::string folder = cut == std::string::npos ? std::string() : File.substr(0, cut + 1);
  return folder + kTemporaryPrefix + std::to_string(ProcessId) + "-" + std::to_string(Serial) + ".tmp";
}

std::string TemporaryFolderName(uint32_t ProcessId, uint32_t Serial) {
  // A bare name without a folder; the caller joins it to the one it belongs in.
  return kTemporaryPrefix + std::to_string(ProcessId) + "-" + std::to_string(Serial) + ".unpack";
}

uint32_t TemporaryOwner(const std::string& Name) {
  // ".tolvane-" digits "-" digits, then ".tmp" or ".unpack", in any case
  // (the file system's names are compared without it).
  const std::size_t prefix = sizeof kTemporaryPrefix - 1;
  // The size test also makes sure that something follows the prefix. In ".tolvane-1234-7.tmp" the
  // id starts at index 9, the serial at 14 and the ending at 15.
  if (Name.size() <= prefix || !SameIgnoringCase(Name.substr(0, prefix), kTemporaryPrefix)) return 0;
  std::size_t at = prefix;
  uint64_t pid = 0;
  // Stops once the id no longer fits 32 bits, so a long run of digits cannot overflow the 64-bit
  // sum: 4294967296 ends the loop and is refused below.
  for (; at < Name.size() && Name[at] >= '0' && Name[at] <= '9' && pid <= 0xFFFFFFFFu; ++at)
    pid = pid * 10 + static_cast<uint64_t>(Name[at] - '0');
  // An id of 0 is refused since 0 is the answer for a foreign name. The length is tested before
  // Name[at] is read.
  if (at == prefix || pid == 0 || pid > 0xFFFFFFFFu || at >= Name.size() || Name[at] != '-') return 0;
  const std::size_t serial = ++at;
  while (at < Name.size() && Name[at] >= '0' && Name[at] <= '9') ++at;
  // The serial needs at least one digit, but its value is not used and its length is not limited.
  if (at == serial) return 0;
  const std::string rest = Name.substr(at);
  // The whole rest must match, so ".tolvane-1234-7.tmp.txt" is not taken for a temporary file.
  if (!SameIgnoringCase(rest, ".tmp") && !SameIgnoringCase(rest, ".unpack")) return 0;
  return static_cast<uint32_t>(pid);
}

std::string ReplaceTextQuestion(const std::string& TextFile, const std::string& CompiledFile) {
  return TextFile + " differs from what " + CompiledFile + " decompiles to. Replace it?";
}

std::string DecompiledCopyName(const std::string& TextFile) {
  const std::size_t dot = TextFile.size() >= 4 ? TextFile.size() - 4 : TextFile.size();
  const bool txt = dot < TextFile.size() && SameIgnoringCase(TextFile.substr(dot), ".txt");
  return (txt ? TextFile.substr(0, dot) : TextFile) + ".decompiled.txt";
}

std::string UnpackReplaceQuestion(std::size_t Count) {
  // Only the wording for one file differs; 0 would read "0 existing .qb files", so the question
  // makes sense from 1 up.
  if (Count == 1) return "Unpack replaces 1 existing .qb file. Replace it?";
  return "Unpack replaces " + std::to_string(Count) + " existing .qb files. Replace them?";
}

JobButtons JobButtonStates(bool JobRunning, bool DecompileChosen) {
  if (JobRunning) return {};
  return {DecompileChosen, !DecompileChosen, true, true, true};
}

std::string PackReplaceQuestion(const std::string& Archive, std::size_t Count) {
  return Archive + " exists. Replace it with the " + WithThousands(Count) +
         (Count == 1 ? " listed script?" : " listed scripts?");
}

const char kNoScriptsToPack[] = "No .qb file to Pack";
const char kNoArchiveToPack[] = "No archive to Pack";
const char kNoArchiveToList[] = "No archive to list";

std::string PackTooLongRefusal(std::size_t Count, std::size_t Length, std::size_t Longest,
                               const std::string& ToolName) {
  return "The " + WithThousands(Count) + " listed scripts do not fit on one command line (" + WithThousands(Length) +
         " characters, at most " + WithThousands(Longest) + "), and " + ToolName +
         " takes no list file (@LIST). Nothing was run.";
}

std::string ScriptCount(std::size_t Count) { return WithThousands(Count) + (Count == 1 ? " script" : " scripts"); }

}  // namespace tolvane
