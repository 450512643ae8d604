// The jobs' command lines run for real: CreateProcessA, Wine's cmd.exe, and
// arg_echo standing in for the tool (started directly, or under a batch file
// that hands it its arguments), in a fresh folder per case whose file names
// hold the characters that break a line built verbatim. The tool must
// receive exactly the names, a Decompile's output must go to exactly the
// file given as its standard output, and no second command may run (the
// folder holds no file but the expected ones).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "base/Base.h"
#include "core/jobs/commands/CommandLine.h"

namespace tolvane {

namespace {

std::string ArgEcho() { return ModuleDirectory() + "\\arg_echo.exe"; }

struct Result {
  bool started = false;
  DWORD exitCode = 0;
  std::string output;  // standard output and error of the process
};

// Runs Line with both output streams on one pipe, as the window does: from
// Dir as the current directory, which CreateProcess also searches for the
// program it starts.
Result RunLine(const std::string& Line, const std::string& Dir, const std::string& OutputFile = "") {
  struct InDir {
    explicit InDir(const std::string& dir) { EXPECT_TRUE(SetCurrentDirectoryA(dir.c_str())) << dir; }
    ~InDir() {
      char tmp[MAX_PATH];
      GetTempPathA(MAX_PATH, tmp);
      SetCurrentDirectoryA(tmp);
    }
  } inDir(Dir);
  Result r;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE rd = nullptr, wr = nullptr;
  if (!CreatePipe(&rd, &wr, &sa, 0)) return r;
  UniqueHandle read(rd), write(wr);
  SetHandleInformation(rd, HANDLE_FLAG_INHERIT, 0);
  UniqueHandle nul(
      CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr));
  // A Decompile's standard output: the file, by handle, as the window gives it.
  UniqueHandle file;
  if (!OutputFile.empty())
    file.reset(CreateFileA(OutputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr));
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  si.hStdInput = nul.get();
  si.hStdOutput = file ? file.get() : wr;
  si.hStdError = wr;
  PROCESS_INFORMATION pi{};
  std::string buffer = Line;
  // Wine's process creation fails now and then with ERROR_INTERNAL_ERROR when
  // several programs start processes at once (ShellPipe tries again too).
  bool created = false;
  for (int attempt = 0; attempt < 3 && !created; ++attempt) {
    created = CreateProcessA(nullptr, &buffer[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                             &pi) != FALSE;
    if (!created && GetLastError() != ERROR_INTERNAL_ERROR) break;
  }
  if (!created) return r;
  r.started = true;
  UniqueHandle process(pi.hProcess), thread(pi.hThread);
  write.reset();
  file.reset();
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(rd, chunk, sizeof chunk, &got, nullptr) && got) r.output.append(chunk, got);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0) << Line;
  GetExitCodeProcess(pi.hProcess, &r.exitCode);
  return r;
}

// The arguments arg_echo reported (after the program name), or an empty
// list with the raw report when there was none.
std::vector<std::string> EchoedArgs(const std::string& report) {
  std::vector<std::string> args;
  size_t pos = 0;
  while (pos < report.size()) {
    size_t end = report.find('\n', pos);
    if (end == std::string::npos) end = report.size();
    std::string line = report.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, 5, "argv[") != 0) continue;
    size_t open = line.find("]=[");
    if (open == std::string::npos || line.back() != ']') continue;
    std::string v = line.substr(open + 3, line.size() - open - 4), arg;
    for (size_t i = 0; i < v.size(); ++i) {
      if (v[i] == '\\' && i + 3 < v.size() && v[i + 1] == 'x') {
        arg += static_cast<char>(std::stoi(v.substr(i + 2, 2), nullptr, 16));
        i += 3;
      } else {
        arg += v[i];
      }
    }
    args.push_back(arg);
  }
  return args;
}

std::string ReadFileText(const std::string& path) {
  UniqueHandle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f) return "<missing>";
  std::string s;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(f.get(), chunk, sizeof chunk, &got, nullptr) && got) s.append(chunk, got);
  return s;
}

bool HasArgEchoReport(const std::string& s) { return s.find("cmdline=[") != std::string::npos; }

// RunLine for a line whose tool must run, reporting on its output or, for a
// Decompile, in ReportFile (its standard output). Under parallel load Wine's
// cmd.exe now and then fails to start the tool under a batch file; such a
// run is tried again (twice at most) and told on stderr. A line that is
// wrong fails every time, so the checks below still see it.
Result RunTool(const std::string& Line, const std::string& Dir, const std::string& ReportFile = "") {
  Result r;
  for (int attempt = 0; attempt < 3; ++attempt) {
    r = RunLine(Line, Dir, ReportFile);
    if (!r.started || HasArgEchoReport(ReportFile.empty() ? r.output : ReadFileText(ReportFile))) break;
    std::fprintf(stderr, "the tool did not run (exit code %lu, printed [%s]): trying again\n",
                 static_cast<unsigned long>(r.exitCode), r.output.c_str());
  }
  return r;
}

void WriteFileText(const std::string& path, const std::string& text) {
  UniqueHandle f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(f) << path << " error " << GetLastError();
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(f.get(), text.data(), static_cast<DWORD>(text.size()), &put, nullptr));
}

void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = fd.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = dir + "\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileA(path.c_str());
    } while (FindNextFileA(find, &fd));
    FindClose(find);
  }
  RemoveDirectoryA(dir.c_str());
}

// A fresh folder of user files for one case: the current directory of the job.
class Folder {
 public:
  Folder() {
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    static int counter = 0;
    dir_ = std::string(tmp) + "tolvane cmd " + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
    RemoveTree(dir_);
    EXPECT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr)) << dir_;
  }
  ~Folder() { RemoveTree(dir_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::string& Path() const { return dir_; }
  std::string operator/(const std::string& name) const { return dir_ + "\\" + name; }

  // Puts the stand-in tool at Relative (a subfolder of it is created).
  void PlaceTool(const std::string& Relative) {
    size_t slash = Relative.find_last_of('\\');
    if (slash != std::string::npos) CreateDirectoryA((*this / Relative.substr(0, slash)).c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(ArgEcho().c_str(), (*this / Relative).c_str(), FALSE))
        << Relative << " error " << GetLastError();
  }

  // Every file in the folder and its subfolders, by relative path.
  std::set<std::string> Files() const {
    std::set<std::string> files;
    Collect(dir_, "", files);
    return files;
  }

 private:
  static void Collect(const std::string& dir, const std::string& prefix, std::set<std::string>& files) {
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
      std::string name = fd.cFileName;
      if (name == "." || name == "..") continue;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        Collect(dir + "\\" + name, prefix + name + "\\", files);
      else
        files.insert(prefix + name);
    } while (FindNextFileA(find, &fd));
    FindClose(find);
  }

  std::string dir_;
};

// The tool as the job starts it (by the full path it found), where it lies
// in the folder, and whether it is a batch file that hands its arguments to
// the stand-in in the current folder.
struct Tool {
  std::string location;  // relative to the folder
  bool batch = false;
};

const Tool kTools[] = {
    {"qarn-echo.exe"},
    {"my tools & (x86) %cd% !cd! ^;,=@\\q a%PATH%.exe"},
    {"quiet.bat", true},
    {"my tools & (x86) %cd% !cd! ^;,=@\\Quiet.CMD", true},
};

// A batch file as users write them: a program, every argument handed on.
// (Not by %~dp0: Wine's cmd.exe expands a "%" in the folder that gives.)
const char kBatchText[] = "@qarn-echo.exe %*\r\n";

// Puts Tool into Folder: the stand-in, or the batch file and the stand-in
// in the folder itself.
template <typename F>
void Place(F& folder, const Tool& tool);

std::string ToolPath(const Tool& tool, const std::string& folder) { return folder + "\\" + tool.location; }

// The files a tool leaves in its folder.
std::set<std::string> ToolFiles(const Tool& tool) {
  if (!tool.batch) return {tool.location};
  return {tool.location, "qarn-echo.exe"};
}

// The first character of Name that a batch file cannot be given safely, or 0.
char BatchUnsafe(const std::string& Name) {
  for (char c : Name)
    if (std::string("\"%!^&|<>()\r\n").find(c) != std::string::npos) return c;
  return 0;
}

// Names that are file names on disk (Windows forbids < > " | : * ? in them).
const std::vector<std::string> kFileNames = {
    "level1",
    "two words",
    " lead and trail ",
    "x & copy nul pwned",
    "x & echo INJECTED",
    "z & del qarn-echo.exe",
    "(paren) ^caret @at ;semi ,comma =eq",
    "100%",
    "%PATH%",
    "%cd%%cd%",
    "a%cd:~,%b",
    "%%",
    "bang!cd!bang",
    "amp&&caret^^",
    "dots..and[brackets]{braces}~tilde#hash$dollar'apos`tick",
};

// Names that only a typed field can hold: the tool receives them, no file.
const std::vector<std::string> kTypedNames = {
    "a|b",
    "| type nul > pwned2",
    "x & echo INJECTED > pwned",
    "a & del *.txt",
    "in<out>",
    "q\"uote",
    "x\" & echo INJECTED > \"pwned3",
    "\\\"",
    "back\\\\\"",
    "\"",
    "",
    " ",
    "tab\there",
    "sub\\dir",
    "C:\\abs\\path",
};

std::string Show(const std::set<std::string>& files) {
  std::string s;
  for (const std::string& f : files) s += "[" + f + "] ";
  return s;
}

template <typename F>
void Place(F& folder, const Tool& tool) {
  if (!tool.batch) return folder.PlaceTool(tool.location);
  folder.PlaceTool("qarn-echo.exe");
  const std::size_t slash = tool.location.find_last_of('\\');
  if (slash != std::string::npos) CreateDirectoryA((folder / tool.location.substr(0, slash)).c_str(), nullptr);
  WriteFileText(folder / tool.location, kBatchText);
}

class CmdInjection : public ::testing::Test {
 protected:
  const std::string sys_ = SystemDirectory();
};

// One job for one name with one tool: refused (naming the character a batch
// file cannot take), or run with exactly the name and nothing else.
struct JobCase {
  const char* what;
  JobCommand job;
  std::vector<std::string> args;  // what the tool must receive
  std::string output;             // a Decompile's output file, relative; empty: the pipe
};

void RunCase(const JobCase& c, const Tool& tool, const std::string& name, const Folder& folder,
             const std::set<std::string>& files) {
  SCOPED_TRACE(c.what);
  const char unsafe = tool.batch ? BatchUnsafe(name) : 0;
  if (unsafe) {
    EXPECT_TRUE(c.job.Refused) << c.job.CommandLine;
    const std::string named = unsafe == '"' ? std::string("double quote") : std::string("character ") + unsafe;
    EXPECT_NE(c.job.Refusal.find(named), std::string::npos) << c.job.Refusal;
    return;
  }
  ASSERT_FALSE(c.job.Refused) << c.job.Refusal;
  const std::string report = c.output.empty() ? std::string() : folder / c.output;
  const Result r = RunTool(c.job.CommandLine, folder.Path(), report);
  ASSERT_TRUE(r.started) << c.job.CommandLine;
  const std::string echoed = report.empty() ? r.output : ReadFileText(report);
  EXPECT_EQ(EchoedArgs(echoed), c.args) << c.job.CommandLine << "\n" << echoed;
  EXPECT_EQ(r.exitCode, 0u) << r.output;
  EXPECT_EQ(r.output.find("\nINJECTED"), std::string::npos) << r.output;  // an echo that ran
  std::set<std::string> expected = files;
  if (!c.output.empty()) expected.insert(c.output);
  EXPECT_EQ(folder.Files(), expected) << Show(folder.Files()) << "\n" << c.job.CommandLine;
}

// Every job, every tool, every name: a file on disk (Decompile and Compile
// read it) and a name only a typed field holds.
TEST_F(CmdInjection, EveryJobPassesExactlyTheNamesOrRefuses) {
  for (const Tool& tool : kTools) {
    for (const auto* names : {&kFileNames, &kTypedNames}) {
      for (const std::string& name : *names) {
        SCOPED_TRACE("name [" + name + "] tool [" + tool.location + "]");
        Folder folder;
        Place(folder, tool);
        std::set<std::string> files = ToolFiles(tool);
        if (names == &kFileNames) {
          WriteFileText(folder / (name + ".qb"), "compiled\r\n");
          WriteFileText(folder / (name + ".txt"), "script\r\n");
          files.insert({name + ".qb", name + ".txt"});
        }
        const std::string path = ToolPath(tool, folder.Path());
        const JobCase cases[] = {
            {"Decompile",
             DecompileCommand(path, name, "-vivu1", "out", sys_),
             {"-d", name + ".qb", "-vivu1"},
             ".tolvane-1-1.tmp"},
            {"Decompile, blank option",
             DecompileCommand(path, name, " ", "out", sys_),
             {"-d", name + ".qb"},
             ".tolvane-1-1.tmp"},
            {"Compile", CompileCommand(path, name, sys_), {"-c", name + ".txt"}, ""},
            {"Unpack", UnpackCommand(path, name, sys_), {"-p", "x", name}, ""},
        };
        for (const JobCase& c : cases) {
          RunCase(c, tool, name, folder, files);
          DeleteFileA((folder / ".tolvane-1-1.tmp").c_str());
        }
      }
    }
  }
}

// A program takes even what no file name holds; start-up gives no argument.
TEST_F(CmdInjection, AProgramTakesAnyArchiveNameAndStartUpPassesNone) {
  for (const Tool& tool : kTools) {
    SCOPED_TRACE(tool.location);
    Folder folder;
    Place(folder, tool);
    const std::string path = ToolPath(tool, folder.Path());
    if (!tool.batch) {
      for (const char* name : {"trail\\", "trail\\\\", "\\\\server\\share\\", "line\r\nbreak", "\t", ""}) {
        JobCommand u = UnpackCommand(path, name, sys_);
        ASSERT_FALSE(u.Refused) << u.Refusal;
        EXPECT_EQ(EchoedArgs(RunTool(u.CommandLine, folder.Path()).output), (std::vector<std::string>{"-p", "x", name}))
            << u.CommandLine;
      }
    }
    JobCommand s = StartupCommand(path, sys_);
    ASSERT_FALSE(s.Refused);
    Result r = RunTool(s.CommandLine, folder.Path());
    ASSERT_TRUE(r.started) << s.CommandLine;
    EXPECT_TRUE(HasArgEchoReport(r.output)) << r.output;
    EXPECT_EQ(EchoedArgs(r.output), std::vector<std::string>{}) << r.output;
    EXPECT_EQ(folder.Files(), ToolFiles(tool));
  }
}

// The fixture sees injection when it happens: a verbatim line runs the
// second command, and so does a batch file started by CreateProcess with an
// argument quoted for a program (process creation runs a batch file under
// cmd.exe, which knows no backslash escape).
TEST_F(CmdInjection, VerbatimLinesWouldRunASecondCommand) {
  Folder folder;
  folder.PlaceTool("qarn-echo.exe");
  Result r = RunLine("cmd /c qarn-echo.exe -c x & echo INJECTED > pwned.txt", folder.Path());
  ASSERT_TRUE(r.started);
  EXPECT_NE(ReadFileText(folder / "pwned.txt").find("INJECTED"), std::string::npos);

  WriteFileText(folder / "quiet.bat", kBatchText);
  const std::string archive = "x\" & echo INJECTED>pwned2.txt & rem \"";
  RunLine("quiet.bat -p x " + QuoteArgument(archive), folder.Path());
  EXPECT_NE(ReadFileText(folder / "pwned2.txt").find("INJECTED"), std::string::npos);
  DeleteFileA((folder / "pwned2.txt").c_str());
  const JobCommand refused = UnpackCommand(folder / "quiet.bat", archive, sys_);
  EXPECT_TRUE(refused.Refused);
  EXPECT_NE(refused.Refusal.find("double quote"), std::string::npos) << refused.Refusal;
}

// A batch-file tool named with a trailing dot or blank, which the system
// takes off: its jobs are built as the batch file's, so a name that would
// end cmd.exe's quotes is refused and an ordinary one reaches the stand-in.
TEST_F(CmdInjection, ABatchFileByATrimmedNameIsStillOne) {
  Folder folder;
  Place(folder, kTools[2]);
  const std::string archive = "x\" & echo INJECTED>pwned2.txt & rem \"";
  for (const char* name : {"quiet.bat.", "quiet.bat ", "quiet.bat. ."}) {
    SCOPED_TRACE(name);
    const JobCommand refused = UnpackCommand(folder / name, archive, sys_);
    EXPECT_TRUE(refused.Refused);
    if (!refused.Refused) RunLine(refused.CommandLine, folder.Path());
    const Result r = RunTool(CompileCommand(folder / name, "level1", sys_).CommandLine, folder.Path());
    EXPECT_EQ(EchoedArgs(r.output), (std::vector<std::string>{"-c", "level1.txt"})) << r.output;
  }
  EXPECT_EQ(folder.Files(), ToolFiles(kTools[2]));
}

// cmd.exe by its full path: a cmd.exe among the user's files is not run for
// a batch file, though process creation would find it first by a bare name.
TEST_F(CmdInjection, AnInterpreterInTheCurrentFolderIsNotRun) {
  Folder folder;
  Place(folder, kTools[2]);
  folder.PlaceTool("cmd.exe");
  const std::string batch = folder / "quiet.bat";
  Result r = RunTool(CompileCommand(batch, "level1", sys_).CommandLine, folder.Path());
  EXPECT_EQ(EchoedArgs(r.output), (std::vector<std::string>{"-c", "level1.txt"})) << r.output;
  EXPECT_EQ(r.output.find("cmdline=[qarn-echo.exe "), 0u) << r.output;

  Result planted = RunTool(CompileCommand(batch, "level1", "").CommandLine, folder.Path());
  EXPECT_EQ(planted.output.find("cmdline=[cmd.exe /d"), 0u) << planted.output;
}

}  // namespace

}  // namespace tolvane
