// Command lines of the jobs: exact lines for ordinary names, and round trips
// of tricky names through reference parsers of the Microsoft C runtime and of
// what cmd.exe does to a /s /c line (a batch-file tool).
#include "core/jobs/commands/CommandLine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tolvane {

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

// What the batch file sees when cmd.exe runs a batch-file tool's line: its
// path and its arguments (as a program under it reads them from %*). Fails
// when cmd.exe would see one of its operators outside quotes.
struct CmdRun {
  std::string program;
  std::vector<std::string> args;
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
  for (char c : command) {
    EXPECT_TRUE(c != '\r' && c != '\n') << line;
    if (c == '"')
      quoted = !quoted;
    else
      EXPECT_TRUE(quoted || std::string("&|<>()^%!").find(c) == std::string::npos)
          << "cmd acts on " << c << " in " << line;
  }
  EXPECT_FALSE(quoted) << line;
  std::string rest;
  run.program = ProgramWord(command, &rest);
  run.args = CrtArguments(rest);
  return run;
}

// A program started directly: its path and the arguments its C runtime reads.
CmdRun RunDirectly(const std::string& line) {
  CmdRun run;
  std::string rest;
  run.program = ProgramWord(line, &rest);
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
    "semi;comma,eq=at@tilde~",
};

// The first character of Name a batch file cannot be given safely, or 0.
char BatchUnsafe(const std::string& Name) {
  for (char c : Name)
    if (std::string("\"%!^&|<>()\r\n").find(c) != std::string::npos) return c;
  return 0;
}

const std::string kBatch = "C:\\Tools\\quiet.bat";

TEST(CommandLine, OrdinaryNamesGiveTheJobsTheirLines) {
  struct Case {
    JobCommand job;
    std::string line;
  };
  const Case cases[] = {
      // A program: started directly, the found path first.
      {DecompileCommand("C:\\mods\\qarn.exe", "level1", "-vivu1", "level1", kSys),
       "\"C:\\mods\\qarn.exe\" -d \"level1.qb\" -vivu1"},
      // The blank option: the name, then two blanks.
      {DecompileCommand("C:\\mods\\qarn.exe", "level1", " ", "out", kSys), "\"C:\\mods\\qarn.exe\" -d \"level1.qb\"  "},
      {CompileCommand("C:\\mods\\qarn.exe", "level1", kSys), "\"C:\\mods\\qarn.exe\" -c \"level1.txt\""},
      {UnpackCommand("C:\\mods\\qarn.exe", "qb_scripts.prx", kSys), "\"C:\\mods\\qarn.exe\" -p x \"qb_scripts.prx\""},
      {ListCommand("C:\\mods\\qarn.exe", "my mods.prx", kSys), "\"C:\\mods\\qarn.exe\" -p l \"my mods.prx\""},
      {StartupCommand("C:\\My Tools\\qarn.com", kSys), "\"C:\\My Tools\\qarn.com\""},
      // A batch file: through cmd.exe, by its full path.
      {DecompileCommand(kBatch, "level1", "-vivu1", "level1", kSys),
       kCmd + "\"\"C:\\Tools\\quiet.bat\" -d \"level1.qb\" -vivu1\""},
      {DecompileCommand(kBatch, "level1", " ", "level1", "C:\\windows\\system32\\"),
       kCmd + "\"\"C:\\Tools\\quiet.bat\" -d \"level1.qb\"  \""},
      {CompileCommand("C:\\Tools\\Quiet.CMD", "level1", kSys), kCmd + "\"\"C:\\Tools\\Quiet.CMD\" -c \"level1.txt\"\""},
      {UnpackCommand(kBatch, "qb_scripts.prx", kSys), kCmd + "\"\"C:\\Tools\\quiet.bat\" -p x \"qb_scripts.prx\"\""},
      {StartupCommand(kBatch, kSys), kCmd + "\"\"C:\\Tools\\quiet.bat\"\""},
      // One the system trims to a batch file runs as the batch file it is.
      {StartupCommand("C:\\Tools\\quiet.bat. ", kSys), kCmd + "\"\"C:\\Tools\\quiet.bat. \"\""},
      {UnpackCommand(kBatch, "a", ""), "cmd.exe /d /e:ON /v:OFF /s /c \"\"C:\\Tools\\quiet.bat\" -p x \"a\"\""},
      // Empty fields become empty quoted words.
      {UnpackCommand("C:\\mods\\qarn.exe", "", kSys), "\"C:\\mods\\qarn.exe\" -p x \"\""},
      {UnpackCommand(kBatch, "", kSys), kCmd + "\"\"C:\\Tools\\quiet.bat\" -p x \"\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.job.Refused) << c.job.Refusal;
    EXPECT_EQ(c.job.CommandLine, c.line);
  }
}

TEST(CommandLine, BatchFilesAreToldByTheirExtension) {
  for (const char* path : {"a.bat", "C:\\x\\A.BAT", "tool.cmd", "T.Cmd", "C:\\x\\qarn.bat.", "qarn.bat ", "qarn.bat. .",
                           "qarn.cmd::$DATA"})
    EXPECT_TRUE(IsBatchFile(path)) << path;
  for (const char* path : {"qarn.exe", "qarn.com", "bat", "x.bat.exe", "x.cmdx", "C:\\a.bat\\qarn.exe"})
    EXPECT_FALSE(IsBatchFile(path)) << path;
}

TEST(CommandLine, OrdinaryNamesReachTheToolAsTheSameWords) {
  for (const std::string& tool : {std::string("C:\\mods\\qarn.exe"), kBatch}) {
    SCOPED_TRACE(tool);
    const auto run = [&](const JobCommand& Job) {
      return IsBatchFile(tool) ? RunThroughCmd(Job.CommandLine) : RunDirectly(Job.CommandLine);
    };
    CmdRun d = run(DecompileCommand(tool, "level1", "-vivu1", "level1", kSys));
    EXPECT_EQ(d.program, tool);
    EXPECT_EQ(d.args, (std::vector<std::string>{"-d", "level1.qb", "-vivu1"}));
    EXPECT_EQ(run(DecompileCommand(tool, "level1", " ", "level1", kSys)).args,
              (std::vector<std::string>{"-d", "level1.qb"}));
    EXPECT_EQ(run(CompileCommand(tool, "level1", kSys)).args, (std::vector<std::string>{"-c", "level1.txt"}));
    EXPECT_EQ(run(UnpackCommand(tool, "qb_scripts.prx", kSys)).args,
              (std::vector<std::string>{"-p", "x", "qb_scripts.prx"}));
    EXPECT_EQ(run(StartupCommand(tool, kSys)).args, std::vector<std::string>{});
  }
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

// Started directly, a program gets every name exactly, line breaks included;
// only the text file's name, which the job creates, must be a file name.
TEST(CommandLine, AProgramGetsAnyNameExactly) {
  std::vector<std::string> names = kTrickyNames;
  names.push_back("line\r\nbreak");
  for (const std::string& name : names) {
    for (const std::string& tool :
         {std::string("C:\\mods\\qarn.exe"), std::string("C:\\My Tools (x86)\\q&a%OS%.exe")}) {
      SCOPED_TRACE("name [" + name + "] tool [" + tool + "]");
      const bool fileName = name.find_first_of("\"\r\n") == std::string::npos;
      const JobCommand d = DecompileCommand(tool, name, "-vivu1", fileName ? name : "out", kSys);
      const JobCommand c = CompileCommand(tool, name, kSys);
      const JobCommand u = UnpackCommand(tool, name, kSys);
      for (const JobCommand* job : {&d, &c, &u}) {
        ASSERT_FALSE(job->Refused) << job->Refusal;
        EXPECT_EQ(RunDirectly(job->CommandLine).program, tool);
      }
      EXPECT_EQ(RunDirectly(d.CommandLine).args, (std::vector<std::string>{"-d", name + ".qb", "-vivu1"}));
      EXPECT_EQ(RunDirectly(c.CommandLine).args, (std::vector<std::string>{"-c", name + ".txt"}));
      EXPECT_EQ(RunDirectly(u.CommandLine).args, (std::vector<std::string>{"-p", "x", name}));
    }
  }
}

// Through cmd.exe a batch file gets exactly the names it can be given
// safely; any other is refused, naming the field and the character.
TEST(CommandLine, ABatchFileGetsTheNamesItCanTakeSafelyAndRefusesTheRest) {
  for (const std::string& name : kTrickyNames) {
    for (const std::string& tool : {kBatch, std::string("C:\\My Tools\\q&a %OS% !x! (x86).cmd")}) {
      SCOPED_TRACE("name [" + name + "] tool [" + tool + "]");
      const JobCommand d = DecompileCommand(tool, name, "-vivu1", "out", kSys);
      const JobCommand c = CompileCommand(tool, name, kSys);
      const JobCommand u = UnpackCommand(tool, name, kSys);
      const char unsafe = BatchUnsafe(name);
      if (unsafe) {
        const std::pair<const JobCommand*, const char*> refused[] = {
            {&d, "qb file name"}, {&c, "file name to compile"}, {&u, "archive name"}};
        for (const auto& [job, field] : refused) {
          EXPECT_TRUE(job->Refused) << job->CommandLine;
          EXPECT_TRUE(job->CommandLine.empty());
          EXPECT_NE(job->Refusal.find(field), std::string::npos) << job->Refusal;
          EXPECT_NE(
              job->Refusal.find(unsafe == '"' ? std::string("double quote (\")") : std::string("character ") + unsafe),
              std::string::npos)
              << job->Refusal;
          EXPECT_NE(job->Refusal.find("cannot be passed safely to a batch file"), std::string::npos) << job->Refusal;
        }
        continue;
      }
      for (const JobCommand* job : {&d, &c, &u}) {
        ASSERT_FALSE(job->Refused) << job->Refusal;
        EXPECT_EQ(RunThroughCmd(job->CommandLine).program, tool);
      }
      EXPECT_EQ(RunThroughCmd(d.CommandLine).args, (std::vector<std::string>{"-d", name + ".qb", "-vivu1"}));
      EXPECT_EQ(RunThroughCmd(c.CommandLine).args, (std::vector<std::string>{"-c", name + ".txt"}));
      EXPECT_EQ(RunThroughCmd(u.CommandLine).args, (std::vector<std::string>{"-p", "x", name}));
    }
  }
}

// Pack: every script its own word, by its own name, for a program and a
// batch file alike; a name beginning with "@" (a list file to the tool)
// goes as ".\@name", which the tool stores as "@name"; the list-file line
// and the list's text; and where a line stops fitting.
TEST(CommandLine, PackGivesEveryScriptItsOwnWordOrAListFile) {
  const std::vector<std::string> scripts = {"a.qb", "b b.qb", "@c.qb", "d;e.qb"};
  for (const std::string& tool : {std::string("C:\\mods\\qarn.exe"), kBatch}) {
    SCOPED_TRACE(tool);
    const auto run = [&](const JobCommand& Job) {
      return IsBatchFile(tool) ? RunThroughCmd(Job.CommandLine) : RunDirectly(Job.CommandLine);
    };
    const JobCommand pack = PackCommand(tool, ".tolvane-7-1.tmp", scripts, kSys);
    ASSERT_FALSE(pack.Refused) << pack.Refusal;
    EXPECT_EQ(run(pack).args,
              (std::vector<std::string>{"-p", "c", ".tolvane-7-1.tmp", "a.qb", "b b.qb", ".\\@c.qb", "d;e.qb"}));
    const JobCommand list = PackListCommand(tool, ".tolvane-7-1.tmp", ".tolvane-7-2.tmp", kSys);
    ASSERT_FALSE(list.Refused) << list.Refusal;
    EXPECT_EQ(run(list).args, (std::vector<std::string>{"-p", "c", ".tolvane-7-1.tmp", "@.tolvane-7-2.tmp"}));
  }
  const JobCommand refused = PackCommand(kBatch, "x.tmp", {"a.qb", "b&c.qb"}, kSys);
  EXPECT_TRUE(refused.Refused);
  EXPECT_NE(refused.Refusal.find("The listed script \"b&c.qb\" holds the character &"), std::string::npos)
      << refused.Refusal;
  EXPECT_EQ(ListFileText({"a.qb", "\xC3\xA9.qb"}), "a.qb\r\n\xC3\xA9.qb\r\n");
  EXPECT_TRUE(UsageOffersListFile("  qarn -p c ARCHIVE @LIST       the same"));
  EXPECT_FALSE(UsageOffersListFile("  qarn -p c ARCHIVE FILE.qb...  make ARCHIVE"));

  // Counted in UTF-16 units: "\xC3\xA9" is one, a character beyond U+FFFF two.
  EXPECT_TRUE(FitsCommandLine(std::string(kLongestCommandLine, 'x'), false));
  EXPECT_FALSE(FitsCommandLine(std::string(kLongestCommandLine + 1, 'x'), false));
  EXPECT_FALSE(FitsCommandLine(std::string(kLongestCmdLine + 1, 'x'), true));
  std::string accented;
  for (std::size_t i = 0; i < kLongestCmdLine; ++i) accented += "\xC3\xA9";
  EXPECT_TRUE(FitsCommandLine(accented, true));
  std::string emoji;  // 4,096 characters, 8,192 units
  for (std::size_t i = 0; i < kLongestCmdLine / 2 + 1; ++i) emoji += "\xF0\x9F\x98\x80";
  EXPECT_FALSE(FitsCommandLine(emoji, true));
}

TEST(CommandLine, RefusesWhatCannotBePassedAndNamesFieldAndCharacter) {
  struct Case {
    JobCommand job;
    std::string field;
    std::string character;
  };
  const Case cases[] = {
      {DecompileCommand("q\"arn.exe", "a", " ", "b", kSys), "tool name", "double quote"},
      {CompileCommand("qarn\".bat", "a", kSys), "tool name", "double quote"},
      {UnpackCommand("\"qarn.exe\"", "a", kSys), "tool name", "double quote"},
      {StartupCommand("qarn.exe\"", kSys), "tool name", "double quote"},
      {DecompileCommand("qarn.exe", "a", " ", "b\nc", kSys), "txt file name", "line feed"},
      {DecompileCommand("qarn.exe", "a", " ", "x\" & echo INJECTED > \"y", kSys), "txt file name", "double quote"},
      {DecompileCommand(kBatch, "a\r\nb", " ", "b", kSys), "qb file name", "carriage return"},
      {CompileCommand(kBatch, "a\necho INJECTED", kSys), "file name to compile", "line feed"},
      {UnpackCommand(kBatch, "x\" & echo INJECTED>pwned2.txt & rem \"", kSys), "archive name", "double quote"},
      {UnpackCommand(kBatch, "x & echo INJECTED", kSys), "archive name", "character &"},
      {DecompileCommand(kBatch, "a", "-x&y", "b", kSys), "decompile option", "character &"},
      {CompileCommand("qarn\r.bat", "a", kSys), "tool name", "carriage return"},
      // A batch file by the name the system starts.
      {UnpackCommand("C:\\x\\qarn.bat.", "x & echo INJECTED", kSys), "archive name", "character &"},
      {UnpackCommand("qarn.bat ", "x\" & echo INJECTED>pwned2.txt & rem \"", kSys), "archive name", "double quote"},
      {CompileCommand("C:\\x\\qarn.CMD. ::$DATA", "a|b", kSys), "file name to compile", "character |"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.job.Refused) << c.job.CommandLine;
    EXPECT_TRUE(c.job.CommandLine.empty());
    EXPECT_NE(c.job.Refusal.find(c.field), std::string::npos) << c.job.Refusal;
    EXPECT_NE(c.job.Refusal.find(c.character), std::string::npos) << c.job.Refusal;
  }
  EXPECT_EQ(StartupCommand("a\"b", kSys).Refusal,
            "The tool name (\"Exe\" page) holds a double quote (\"), which a program path cannot contain. "
            "Nothing was run.");
  EXPECT_EQ(UnpackCommand(kBatch, "a|b", kSys).Refusal,
            "The archive name holds the character |, which cannot be passed safely to a batch file. Nothing was run.");
}

}  // namespace

}  // namespace tolvane
