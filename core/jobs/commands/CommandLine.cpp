#include "core/jobs/commands/CommandLine.h"

#include "base/Base.h"
#include "core/files/FileRules.h"
#include "core/jobs/commands/ProgramName.h"

namespace tolvane {

const char kBatchUnsafe[] = "\"%!^&|<>()\r\n";

namespace {

// What cmd.exe leaves of a "%": the literal "%" followed by an expansion
// that is always empty (zero characters of %cd%).
const char kCmdPercent[] = "%%cd:~,%";

const char kCmdSwitches[] = " /d /e:ON /v:OFF /s /c ";

// How a field is written into a line.
enum class Use {
  Program,        // first word of a process: CreateProcess rules, no quote possible
  Argument,       // a tool argument, parsed by the tool's C runtime
  CmdProgram,     // the batch file's path inside cmd.exe's command
  BatchArgument,  // a batch file's argument, quoted, inside cmd.exe's command
  BatchOption,    // the decompile option, as it is, inside cmd.exe's command
  FileName        // a file the job makes (checked only)
};

bool ForBatch(Use use) { return use == Use::BatchArgument || use == Use::BatchOption; }

std::string Describe(char c) {
  switch (c) {
    case '"':
      return "a double quote (\")";
    case '\r':
      return "a carriage return (CR)";
    case '\n':
      return "a line feed (LF)";
  }
  return std::string("the character ") + c;
}

// The reason a character cannot be passed in this use, or empty.
std::string RefusalReason(char c, Use use) {
  if (ForBatch(use) && std::string_view(kBatchUnsafe).find(c) != std::string_view::npos)
    return "which cannot be passed safely to a batch file";
  if (c == '"' && (use == Use::Program || use == Use::CmdProgram)) return "which a program path cannot contain";
  if ((c == '"' || c == '\r' || c == '\n') && use == Use::FileName) return "which a file name cannot contain";
  if ((c == '\r' || c == '\n') && use == Use::CmdProgram) return "which cannot be passed through cmd.exe";
  return std::string();
}

// Writes Text (the field's text followed by Suffix) into Line, or sets the refusal.
bool Append(std::string& Line, JobCommand& Job, const std::string& Field, const std::string& Text, const char* Suffix,
            Use use) {
  const std::string Whole = Text + Suffix;
  for (char c : Whole) {
    std::string Reason = RefusalReason(c, use);
    if (!Reason.empty()) {
      Job.Refused = true;
      Job.Refusal = "The " + Field + " holds " + Describe(c) + ", " + Reason + ". Nothing was run.";
      return false;
    }
  }
  switch (use) {
    case Use::Argument:
    case Use::BatchArgument:
      // No quote or "%" is left in a batch argument: the C runtime's rules
      // (backslashes doubled before the closing quote) are what a program
      // under the batch file reads from %*.
      Line += QuoteArgument(Whole);
      return true;
    case Use::BatchOption:
      Line += Whole;
      return true;
    case Use::FileName:
      return true;
    case Use::Program:
    case Use::CmdProgram:
      break;
  }
  // No quote is left in a program path, and cmd.exe and CreateProcess take
  // its backslashes literally: plain quotes do.
  Line += '"';
  for (char c : Whole) {
    if (c == '%' && use == Use::CmdProgram)
      Line += kCmdPercent;
    else
      Line += c;
  }
  Line += '"';
  return true;
}

std::string Interpreter(const std::string& SystemDir) {
  if (SystemDir.empty()) return "cmd.exe";
  std::string Path = SystemDir;
  if (Path.back() != '\\' && Path.back() != '/') Path += '\\';
  return '"' + Path + "cmd.exe\"";
}

const char kToolField[] = "tool name (\"Exe\" page)";

// One job's line: the tool, then its arguments (a fixed word, or a field).
class LineBuilder {
 public:
  LineBuilder(const std::string& Tool, const std::string& SystemDir)
      : batch_(IsBatchFile(Tool)), systemDir_(SystemDir) {
    Append(line_, job_, kToolField, Tool, "", batch_ ? Use::CmdProgram : Use::Program);
  }
  LineBuilder& Word(const char* Fixed) {
    if (!job_.Refused) line_ += Fixed;
    return *this;
  }
  LineBuilder& Field(const std::string& Name, const std::string& Text, const char* Suffix) {
    if (!job_.Refused) Append(line_, job_, Name, Text, Suffix, batch_ ? Use::BatchArgument : Use::Argument);
    return *this;
  }
  LineBuilder& Option(const std::string& Name, const std::string& Text) {
    if (batch_)
      Append(line_, job_, Name, Text, "", Use::BatchOption);
    else if (!job_.Refused)
      line_ += Text;
    return *this;
  }
  LineBuilder& Checked(const std::string& Name, const std::string& Text, const char* Suffix) {
    if (!job_.Refused) Append(line_, job_, Name, Text, Suffix, Use::FileName);
    return *this;
  }
  JobCommand Done() {
    if (!job_.Refused) job_.CommandLine = batch_ ? Interpreter(systemDir_) + kCmdSwitches + '"' + line_ + '"' : line_;
    return job_;
  }

 private:
  bool batch_;
  std::string systemDir_;
  std::string line_;
  JobCommand job_;
};

}  // namespace

const char kQbField[] = "qb file name";
const char kTxtField[] = "txt file name";
const char kCompileField[] = "file name to compile";
const char kArchiveField[] = "archive name";

bool IsBatchFile(const std::string& Path) {
  const std::string started = StartedName(Path);
  return EndsWithIgnoringCase(started, ".bat") || EndsWithIgnoringCase(started, ".cmd");
}

std::string QuoteArgument(const std::string& Arg) {
  std::string Out = "\"";
  std::string::size_type Backslashes = 0;
  for (char c : Arg) {
    if (c == '\\') {
      ++Backslashes;
    } else {
      if (c == '"') Out.append(Backslashes + 1, '\\');
      Backslashes = 0;
    }
    Out += c;
  }
  Out.append(Backslashes, '\\');
  Out += '"';
  return Out;
}

JobCommand DecompileCommand(const std::string& Tool, const std::string& Script, const std::string& Option,
                            const std::string& Output, const std::string& SystemDir) {
  return LineBuilder(Tool, SystemDir)
      .Word(" -d ")
      .Field(kQbField, Script, ".qb")
      .Word(" ")
      .Option("decompile option", Option)
      .Checked(kTxtField, Output, ".txt")
      .Done();
}

JobCommand CompileCommand(const std::string& Tool, const std::string& Script, const std::string& SystemDir) {
  return LineBuilder(Tool, SystemDir).Word(" -c ").Field(kCompileField, Script, ".txt").Done();
}

JobCommand UnpackCommand(const std::string& Tool, const std::string& Archive, const std::string& SystemDir) {
  return LineBuilder(Tool, SystemDir).Word(" -p x ").Field(kArchiveField, Archive, "").Done();
}

JobCommand ListCommand(const std::string& Tool, const std::string& Archive, const std::string& SystemDir) {
  return LineBuilder(Tool, SystemDir).Word(" -p l ").Field(kArchiveField, Archive, "").Done();
}

namespace {
LineBuilder PackLine(const std::string& Tool, const std::string& Archive, const std::string& SystemDir) {
  LineBuilder line(Tool, SystemDir);
  line.Word(" -p c ").Field(kArchiveField, Archive, "");
  return line;
}
}  // namespace

JobCommand PackCommand(const std::string& Tool, const std::string& Archive, const std::vector<std::string>& Scripts,
                       const std::string& SystemDir) {
  LineBuilder line = PackLine(Tool, Archive, SystemDir);
  for (const std::string& script : Scripts)
    line.Word(" ").Field("listed script \"" + script + "\"", script[0] == '@' ? ".\\" + script : script, "");
  return line.Done();
}

JobCommand PackListCommand(const std::string& Tool, const std::string& Archive, const std::string& ListFile,
                           const std::string& SystemDir) {
  return PackLine(Tool, Archive, SystemDir).Word(" ").Field("list file", "@" + ListFile, "").Done();
}

std::string ListFileText(const std::vector<std::string>& Names) {
  std::string text;
  for (const std::string& name : Names) text += name + "\r\n";
  return text;
}

bool UsageOffersListFile(const std::string& Usage) { return Usage.find("@LIST") != std::string::npos; }

bool FitsCommandLine(const std::string& Line, bool Batch) {
  return utf8::ToUtf16(Line).size() <= (Batch ? kLongestCmdLine : kLongestCommandLine);
}

JobCommand StartupCommand(const std::string& Tool, const std::string& SystemDir) {
  return LineBuilder(Tool, SystemDir).Done();
}

}  // namespace tolvane
