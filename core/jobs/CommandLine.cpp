#include "CommandLine.h"

namespace tolvane {

namespace {

// What cmd.exe leaves of a "%": the literal "%" followed by an expansion
// that is always empty (zero characters of %cd%).
const char kCmdPercent[] = "%%cd:~,%";

const char kCmdSwitches[] = " /d /e:ON /v:OFF /s /c ";

// How a field is written into a line.
enum class Use {
  Program,        // first word of a process: CreateProcess rules, no quote possible
  Argument,       // a tool argument, parsed by the tool's C runtime
  CmdProgram,     // the tool path inside cmd.exe's command
  CmdArgument,    // a tool argument inside cmd.exe's command
  CmdRedirection  // the file cmd.exe redirects into
};

bool InsideCmd(Use use) { return use == Use::CmdProgram || use == Use::CmdArgument || use == Use::CmdRedirection; }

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
  if (c == '"' && (use == Use::Program || use == Use::CmdProgram)) return "which a program path cannot contain";
  if (c == '"' && use == Use::CmdRedirection) return "which a file name cannot contain";
  if ((c == '\r' || c == '\n') && InsideCmd(use)) return "which cannot be passed through cmd.exe";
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
  if (use == Use::Argument) {
    Line += QuoteArgument(Whole);
    return true;
  }
  // No quote is left in a program path or a redirection target, and cmd.exe
  // and CreateProcess take their backslashes literally: plain quotes do.
  const bool CrtRules = use == Use::CmdArgument;
  Line += '"';
  std::string::size_type Backslashes = 0;
  for (char c : Whole) {
    if (c == '\\') {
      ++Backslashes;
      Line += c;
      continue;
    }
    if (c == '"') {
      // 2n backslashes and "" : n backslashes and one literal quote, while
      // cmd.exe sees its quoting switched off and on again.
      Line.append(Backslashes, '\\');
      Line += "\"\"";
    } else if (c == '%' && InsideCmd(use)) {
      Line += kCmdPercent;
    } else {
      Line += c;
    }
    Backslashes = 0;
  }
  if (CrtRules) Line.append(Backslashes, '\\');
  Line += '"';
  return true;
}

std::string Interpreter(const std::string& SystemDir) {
  if (SystemDir.empty()) return "cmd.exe";
  std::string Path = SystemDir;
  if (Path.back() != '\\' && Path.back() != '/') Path += '\\';
  return '"' + Path + "cmd.exe\"";
}

JobCommand ThroughCmd(const std::string& SystemDir, const std::string& Command, JobCommand Job) {
  if (!Job.Refused) Job.CommandLine = Interpreter(SystemDir) + kCmdSwitches + '"' + Command + '"';
  return Job;
}

const char kToolField[] = "tool name (\"Exe\" page)";

}  // namespace

const char kQbField[] = "qb file name";
const char kTxtField[] = "txt file name";
const char kCompileField[] = "file name to compile";
const char kArchiveField[] = "archive name";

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

JobCommand DecompileCommand(const std::string& Text4, const std::string& Text1, const std::string& Combo1,
                            const std::string& Text2, const std::string& SystemDir, const std::string& OutputFile) {
  JobCommand Job;
  std::string Command;
  if (Append(Command, Job, kToolField, Text4, "", Use::CmdProgram)) {
    Command += " -d ";
    if (Append(Command, Job, kQbField, Text1, ".qb", Use::CmdArgument)) {
      Command += " " + Combo1 + " > ";
      std::string Target;
      if (Append(Target, Job, kTxtField, Text2, ".txt", Use::CmdRedirection)) {
        if (!OutputFile.empty()) {
          Target.clear();
          Append(Target, Job, "temporary output file", OutputFile, "", Use::CmdRedirection);
        }
        Command += Target;
      }
    }
  }
  return ThroughCmd(SystemDir, Command, Job);
}

JobCommand CompileCommand(const std::string& Text4, const std::string& Text3, const std::string& SystemDir) {
  JobCommand Job;
  std::string Command;
  if (Append(Command, Job, kToolField, Text4, "", Use::CmdProgram)) {
    Command += " -c ";
    Append(Command, Job, kCompileField, Text3, ".txt", Use::CmdArgument);
  }
  return ThroughCmd(SystemDir, Command, Job);
}

JobCommand UnpackCommand(const std::string& Text4, const std::string& Text5) {
  JobCommand Job;
  std::string Line;
  if (Append(Line, Job, kToolField, Text4, "", Use::Program)) {
    Line += " -p x ";
    Append(Line, Job, kArchiveField, Text5, "", Use::Argument);
  }
  if (!Job.Refused) Job.CommandLine = Line;
  return Job;
}

JobCommand StartupCommand(const std::string& Text4) {
  JobCommand Job;
  std::string Line;
  if (Append(Line, Job, kToolField, Text4, "", Use::Program)) Job.CommandLine = Line;
  return Job;
}

}  // namespace tolvane
