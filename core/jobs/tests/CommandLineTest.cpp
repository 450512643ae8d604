// Command lines of the jobs: exact lines for ordinary names, and round trips
// of tricky names through reference parsers of the Microsoft C runtime and of
// what cmd.exe does to a /s /c line.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using tolvane::CompileCommand;
using tolvane::DecompileCommand;
using tolvane::JobCommand;
using tolvane::QuoteArgument;
using tolvane::StartupCommand;
using tolvane::UnpackCommand;

namespace {

const std::string kSys = "C:\\windows\\system32";
const std::string kCmd = "\"C:\\windows\\system32\\cmd.exe\" /d /e:ON /v:OFF /s /c ";

// The arguments after the program name, by the C runtime's rules (the
// current runtime's: "" inside quotes is one quote and quoting goes on).
std::vector<std::string> CrtArguments(const std::string& s) {
  std::vector<std::string> args;
  size_t i = 0;
  const size_t n = s.size();
  for (;;) {
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || (s[i] != ' ' && s[i] != '\t'))) {
      if (s[i] == '\\') {
        size_t b = 0;
        while (i < n && s[i] == '\\') ++b, ++i;
        if (i < n && s[i] == '"') {
          arg.append(b / 2, '\\');
          if (b % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(b, '\\');
        }
      } else if (s[i] == '"') {
        if (quoted && i + 1 < n && s[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += s[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

// Splits off CreateProcess's first word: up to the closing quote when it
// starts with one (backslashes literal), else up to a blank.
std::string ProgramWord(const std::string& line, std::string* rest) {
  size_t end;
  std::string word;
  if (!line.empty() && line[0] == '"') {
    end = line.find('"', 1);
    EXPECT_NE(end, std::string::npos) << line;
    word = line.substr(1, end - 1);
    ++end;
  } else {
    end = line.find_first_of(" \t");
    if (end == std::string::npos) end = line.size();
    word = line.substr(0, end);
  }
  *rest = line.substr(end);
  return word;
}

// cmd.exe's percent expansion on a command line (not a batch file): %name%
// and %name:~a,b% of a defined variable are replaced, anything else is kept.
std::string ExpandPercent(const std::string& s) {
  const std::map<std::string, std::string> env = {{"cd", "C:\\work"}, {"PATH", "C:\\windows"}, {"OS", "Windows_NT"}};
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '%') {
      size_t close = s.find('%', i + 1);
      if (close != std::string::npos) {
        std::string name = s.substr(i + 1, close - i - 1);
        std::string var = name.substr(0, name.find(':'));
        auto it = env.find(var);
        if (!name.empty() && it != env.end()) {
          if (name.size() > var.size()) {
            EXPECT_EQ(name.substr(var.size()), ":~,") << "only the empty substring is modelled";
          } else {
            out += it->second;
          }
          i = close + 1;
          continue;
        }
      }
    }
    out += s[i++];
  }
  return out;
}

// What the tool sees when cmd.exe runs a Decompile or Compile line: its
// arguments and the redirection target. Fails when cmd.exe would see one of
// its operators outside quotes anywhere but the one redirection.
struct CmdRun {
  std::string program;
  std::vector<std::string> args;
  std::string redirection;
  bool redirected = false;
};

CmdRun RunThroughCmd(const std::string& line) {
  CmdRun run;
  EXPECT_EQ(line.compare(0, kCmd.size(), kCmd), 0) << line;
  std::string command = ExpandPercent(line.substr(kCmd.size()));
  // /s: the first and the last quote go, everything between stays.
  EXPECT_GE(command.size(), 2u);
  EXPECT_EQ(command.front(), '"');
  EXPECT_EQ(command.back(), '"');
  command = command.substr(1, command.size() - 2);
  bool quoted = false;
  size_t redirect = std::string::npos;
  for (size_t i = 0; i < command.size(); ++i) {
    char c = command[i];
    EXPECT_TRUE(c != '\r' && c != '\n') << line;
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && std::string("&|<>()^%!").find(c) != std::string::npos) {
      EXPECT_TRUE(c == '>' && redirect == std::string::npos) << "cmd acts on " << c << " in " << line;
      redirect = i;
    }
  }
  EXPECT_FALSE(quoted) << line;
  std::string tool = command.substr(0, redirect);
  if (redirect != std::string::npos) {
    run.redirected = true;
    std::string target = command.substr(redirect + 1);
    while (!target.empty() && target[0] == ' ') target.erase(0, 1);
    // cmd.exe drops every quote of a file name.
    for (char c : target)
      if (c != '"') run.redirection += c;
  }
  std::string rest;
  run.program = ProgramWord(tool, &rest);
  run.args = CrtArguments(rest);
  return run;
}

// Names that break a line built verbatim.
const std::vector<std::string> kTrickyNames = {
    "level1",
    "two words",
    "  blanks around  ",
    "tab\there",
    "x & del *.txt",
    "a|b",
    "in<out>",
    "(paren) ^caret @at ;semi ,comma =eq",
    "100%",
    "%PATH%",
    "%OS%%cd%",
    "a%cd:~,%b",
    "%%",
    "bang!cd!bang",
    "back\\slash",
    "trail\\",
    "trail\\\\",
    "x\" & echo INJECTED > \"pwned",
    "\\\"",
    "q\"\"",
    "\"",
    "",
    " ",
};

TEST(CommandLine, OrdinaryNamesGiveTheJobsTheirLines) {
  struct Case {
    JobCommand job;
    std::string line;
  };
  const Case cases[] = {
      {DecompileCommand("qarn.exe", "level1", "-vivu1", "level1", kSys),
       kCmd + "\"\"qarn.exe\" -d \"level1.qb\" -vivu1 > \"level1.txt\"\""},
      // The blank option: three blanks between the name and the ">".
      {DecompileCommand("qarn.exe", "level1", " ", "out", kSys),
       kCmd + "\"\"qarn.exe\" -d \"level1.qb\"   > \"out.txt\"\""},
      {DecompileCommand("C:\\Tools\\qarn.exe", "a", " ", "b", "C:\\windows\\system32\\"),
       kCmd + "\"\"C:\\Tools\\qarn.exe\" -d \"a.qb\"   > \"b.txt\"\""},
      {DecompileCommand("qarn.exe", "level1", "-vivu1", "level1", ""),
       "cmd.exe /d /e:ON /v:OFF /s /c \"\"qarn.exe\" -d \"level1.qb\" -vivu1 > \"level1.txt\"\""},
      {CompileCommand("qarn.exe", "level1", kSys), kCmd + "\"\"qarn.exe\" -c \"level1.txt\"\""},
      {UnpackCommand("qarn.exe", "qb_scripts.prx"), "\"qarn.exe\" -p x \"qb_scripts.prx\""},
      {StartupCommand("qarn.exe"), "\"qarn.exe\""},
      {StartupCommand("C:\\My Tools\\qarn.exe"), "\"C:\\My Tools\\qarn.exe\""},
      // Empty fields become empty quoted words, and the lines still run.
      {UnpackCommand("qarn.exe", ""), "\"qarn.exe\" -p x \"\""},
      {DecompileCommand("", "a", " ", "b", kSys), kCmd + "\"\"\" -d \"a.qb\"   > \"b.txt\"\""},
      {StartupCommand(""), "\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.job.Refused) << c.job.Refusal;
    EXPECT_EQ(c.job.CommandLine, c.line);
  }
}

TEST(CommandLine, OrdinaryNamesReachTheToolAsTheSameWords) {
  CmdRun d = RunThroughCmd(DecompileCommand("qarn.exe", "level1", "-vivu1", "level1", kSys).CommandLine);
  EXPECT_EQ(d.program, "qarn.exe");
  EXPECT_EQ(d.args, (std::vector<std::string>{"-d", "level1.qb", "-vivu1"}));
  EXPECT_EQ(d.redirection, "level1.txt");
  CmdRun blank = RunThroughCmd(DecompileCommand("qarn.exe", "level1", " ", "level1", kSys).CommandLine);
  EXPECT_EQ(blank.args, (std::vector<std::string>{"-d", "level1.qb"}));
  CmdRun c = RunThroughCmd(CompileCommand("qarn.exe", "level1", kSys).CommandLine);
  EXPECT_EQ(c.args, (std::vector<std::string>{"-c", "level1.txt"}));
  EXPECT_FALSE(c.redirected);
}

// A Decompile that writes a temporary file: the same line, the same tool
// arguments, only another redirection target; the text file's name is still
// checked.
TEST(CommandLine, DecompileIntoATemporaryFileChangesOnlyTheTarget) {
  for (const std::string& name : kTrickyNames) {
    if (name.find('"') != std::string::npos) continue;
    SCOPED_TRACE("name [" + name + "]");
    const std::string temporary = "sub dir\\" + std::string(".tolvane-12-1.tmp");
    const JobCommand plain = DecompileCommand("qarn.exe", name, "-vivu1", name, kSys);
    const JobCommand staged = DecompileCommand("qarn.exe", name, "-vivu1", name, kSys, temporary);
    ASSERT_FALSE(staged.Refused) << staged.Refusal;
    const CmdRun p = RunThroughCmd(plain.CommandLine), s = RunThroughCmd(staged.CommandLine);
    EXPECT_EQ(s.program, p.program);
    EXPECT_EQ(s.args, p.args);
    EXPECT_EQ(s.redirection, temporary);
    // Word for word the same line up to the target.
    const std::string target = "> \"" + temporary + "\"\"";
    ASSERT_GT(staged.CommandLine.size(), target.size());
    const std::string before = staged.CommandLine.substr(0, staged.CommandLine.size() - target.size());
    EXPECT_EQ(staged.CommandLine.substr(before.size()), target);
    EXPECT_EQ(plain.CommandLine.substr(0, before.size() + 3), before + "> \"");
  }
  EXPECT_EQ(DecompileCommand("qarn.exe", "level1", " ", "level1", kSys, ".tolvane-9-2.tmp").CommandLine,
            kCmd + "\"\"qarn.exe\" -d \"level1.qb\"   > \".tolvane-9-2.tmp\"\"");
  // A folder holding "%" stays that folder.
  EXPECT_EQ(RunThroughCmd(DecompileCommand("qarn.exe", "a", " ", "b", kSys, "100%\\.t.tmp").CommandLine).redirection,
            "100%\\.t.tmp");
  const JobCommand refused = DecompileCommand("qarn.exe", "a", " ", "b\"c", kSys, ".tolvane-9-2.tmp");
  EXPECT_TRUE(refused.Refused);
  EXPECT_NE(refused.Refusal.find("txt file name"), std::string::npos) << refused.Refusal;
}

TEST(CommandLine, QuoteArgumentRoundTripsThroughTheCRuntime) {
  std::vector<std::string> strings = kTrickyNames;
  for (const char* s : {"\\\\server\\share\\", "a\\\\\\\"b", "\\", "\\\\\\", "\"\\\"", "\"\"\"", "end\\\"", "\t",
                        "new\nline", "cr\rlf"})
    strings.push_back(s);
  for (const std::string& s : strings) {
    std::string quoted = QuoteArgument(s);
    EXPECT_EQ(CrtArguments(quoted), std::vector<std::string>{s}) << quoted;
    // Next to other arguments it stays one argument.
    EXPECT_EQ(CrtArguments("-p " + quoted + " " + quoted + " z"), (std::vector<std::string>{"-p", s, s, "z"}))
        << quoted;
  }
  EXPECT_EQ(QuoteArgument("a b"), "\"a b\"");
  EXPECT_EQ(QuoteArgument("a\\\"b"), "\"a\\\\\\\"b\"");
  EXPECT_EQ(QuoteArgument("dir\\"), "\"dir\\\\\"");
  EXPECT_EQ(QuoteArgument(""), "\"\"");
}

TEST(CommandLine, UnpackPassesAnyArchiveNameExactly) {
  for (const std::string& name : kTrickyNames) {
    for (const std::string& tool : {std::string("qarn.exe"), std::string("C:\\My Tools (x86)\\q&a%OS%.exe")}) {
      JobCommand job = UnpackCommand(tool, name);
      ASSERT_FALSE(job.Refused) << job.Refusal;
      std::string rest;
      EXPECT_EQ(ProgramWord(job.CommandLine, &rest), tool);
      EXPECT_EQ(CrtArguments(rest), (std::vector<std::string>{"-p", "x", name})) << job.CommandLine;
    }
  }
}

TEST(CommandLine, TrickyNamesReachTheToolThroughCmdExactly) {
  for (const std::string& name : kTrickyNames) {
    const bool hasQuote = name.find('"') != std::string::npos;
    for (const std::string& tool : {std::string("qarn.exe"), std::string("C:\\My Tools\\q&a %OS% !x!.exe")}) {
      SCOPED_TRACE("name [" + name + "] tool [" + tool + "]");
      JobCommand c = CompileCommand(tool, name, kSys);
      ASSERT_FALSE(c.Refused) << c.Refusal;
      CmdRun cr = RunThroughCmd(c.CommandLine);
      EXPECT_EQ(cr.program, tool);
      EXPECT_EQ(cr.args, (std::vector<std::string>{"-c", name + ".txt"})) << c.CommandLine;

      // The txt name is a file cmd.exe creates: a quote is refused there.
      JobCommand d = DecompileCommand(tool, name, "-vivu1", hasQuote ? "out" : name, kSys);
      ASSERT_FALSE(d.Refused) << d.Refusal;
      CmdRun dr = RunThroughCmd(d.CommandLine);
      EXPECT_EQ(dr.program, tool);
      EXPECT_EQ(dr.args, (std::vector<std::string>{"-d", name + ".qb", "-vivu1"})) << d.CommandLine;
      EXPECT_EQ(dr.redirection, (hasQuote ? "out" : name) + ".txt");
    }
  }
}

TEST(CommandLine, RefusesWhatCannotBePassedAndNamesFieldAndCharacter) {
  struct Case {
    JobCommand job;
    std::string field;
    std::string character;
  };
  const Case cases[] = {
      {DecompileCommand("q\"arn.exe", "a", " ", "b", kSys), "tool name", "double quote"},
      {CompileCommand("qarn\".exe", "a", kSys), "tool name", "double quote"},
      {UnpackCommand("\"qarn.exe\"", "a"), "tool name", "double quote"},
      {StartupCommand("qarn.exe\""), "tool name", "double quote"},
      {DecompileCommand("qarn.exe", "a\r\nb", " ", "b", kSys), "qb file name", "carriage return"},
      {DecompileCommand("qarn.exe", "a", " ", "b\nc", kSys), "txt file name", "line feed"},
      {DecompileCommand("qarn.exe", "a", " ", "x\" & echo INJECTED > \"y", kSys), "txt file name", "double quote"},
      {CompileCommand("qarn.exe", "a\necho INJECTED", kSys), "file name to compile", "line feed"},
      {CompileCommand("qarn\r.exe", "a", kSys), "tool name", "carriage return"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.job.Refused) << c.job.CommandLine;
    EXPECT_TRUE(c.job.CommandLine.empty());
    EXPECT_NE(c.job.Refusal.find(c.field), std::string::npos) << c.job.Refusal;
    EXPECT_NE(c.job.Refusal.find(c.character), std::string::npos) << c.job.Refusal;
  }
  EXPECT_EQ(StartupCommand("a\"b").Refusal,
            "The tool name (\"Exe\" page) holds a double quote (\"), which a program path cannot contain. "
            "Nothing was run.");
  // Started without cmd.exe, line breaks are ordinary characters of an argument.
  EXPECT_FALSE(UnpackCommand("qarn.exe", "a\r\nb").Refused);
}

}  // namespace
