// The jobs' command lines run for real: CreateProcessA, Wine's cmd.exe, and
// arg_echo standing in for the tool, in a fresh folder per case whose file
// names hold the characters that break a line built verbatim. The tool must
// receive exactly the names, the redirection must go to exactly NAME.txt, and
// no second command may run (the folder holds no file but the expected ones).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "SystemPaths.h"
#include "UniqueHandle.h"

using tolvane::CompileCommand;
using tolvane::DecompileCommand;
using tolvane::JobCommand;
using tolvane::StartupCommand;
using tolvane::UnpackCommand;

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
Result RunLine(const std::string& Line, const std::string& Dir) {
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
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  si.hStdInput = nul.get();
  si.hStdOutput = wr;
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
// redirected Decompile, in ReportFile. Under parallel load Wine's cmd.exe now
// and then creates the redirection's file and then fails to start the tool;
// such a run is tried again (twice at most) and told on stderr. A line that is
// wrong fails every time, so the checks below still see it.
Result RunTool(const std::string& Line, const std::string& Dir, const std::string& ReportFile = "") {
  Result r;
  for (int attempt = 0; attempt < 3; ++attempt) {
    r = RunLine(Line, Dir);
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

// The tool, as Text4 names it, and where it lies in the folder. The bare
// name is one that the test's own folder does not hold: CreateProcess looks
// in the starting program's folder before the current one, and the real
// qarn.exe is built next to this test.
struct Tool {
  std::string text4;     // relative names are the folder's; "*" stands for the folder's path
  std::string location;  // relative to the folder
};

const Tool kTools[] = {
    {"qarn-echo.exe", "qarn-echo.exe"},
    {"*\\my tools & (x86) %cd% !cd! ^;,=@\\q a%PATH%.exe", "my tools & (x86) %cd% !cd! ^;,=@\\q a%PATH%.exe"},
};

std::string ToolText(const Tool& tool, const Folder& folder) {
  std::string t = tool.text4;
  if (!t.empty() && t[0] == '*') t = folder.Path() + t.substr(1);
  return t;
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

class CmdInjection : public ::testing::Test {
 protected:
  const std::string sys_ = SystemDirectory();
};

TEST_F(CmdInjection, DecompileRedirectsExactlyTheNamesIntoNameTxt) {
  for (const Tool& tool : kTools) {
    for (const std::string& name : kFileNames) {
      for (const std::string& option : {std::string("-vivu1"), std::string(" ")}) {
        SCOPED_TRACE("name [" + name + "] tool [" + tool.text4 + "] option [" + option + "]");
        Folder folder;
        folder.PlaceTool(tool.location);
        WriteFileText(folder / (name + ".qb"), "compiled\r\n");
        JobCommand job = DecompileCommand(ToolText(tool, folder), name, option, name, sys_);
        ASSERT_FALSE(job.Refused) << job.Refusal;
        Result r = RunTool(job.CommandLine, folder.Path(), folder / (name + ".txt"));
        ASSERT_TRUE(r.started) << job.CommandLine;
        EXPECT_EQ(r.output, "") << job.CommandLine;
        std::string report = ReadFileText(folder / (name + ".txt"));
        std::vector<std::string> expected = {"-d", name + ".qb"};
        if (option != " ") expected.push_back(option);
        EXPECT_EQ(EchoedArgs(report), expected) << job.CommandLine << "\n" << report;
        EXPECT_EQ(folder.Files(), (std::set<std::string>{tool.location, name + ".qb", name + ".txt"}))
            << Show(folder.Files()) << "\n"
            << job.CommandLine;
      }
    }
  }
}

TEST_F(CmdInjection, DecompileAndCompilePassTypedNamesExactly) {
  for (const Tool& tool : kTools) {
    for (const std::string& name : kTypedNames) {
      SCOPED_TRACE("name [" + name + "] tool [" + tool.text4 + "]");
      Folder folder;
      folder.PlaceTool(tool.location);
      JobCommand d = DecompileCommand(ToolText(tool, folder), name, "-vivu1", "out", sys_);
      ASSERT_FALSE(d.Refused) << d.Refusal;
      Result dr = RunTool(d.CommandLine, folder.Path(), folder / "out.txt");
      ASSERT_TRUE(dr.started);
      EXPECT_EQ(EchoedArgs(ReadFileText(folder / "out.txt")), (std::vector<std::string>{"-d", name + ".qb", "-vivu1"}))
          << d.CommandLine << "\n"
          << ReadFileText(folder / "out.txt");

      JobCommand c = CompileCommand(ToolText(tool, folder), name, sys_);
      ASSERT_FALSE(c.Refused) << c.Refusal;
      Result cr = RunTool(c.CommandLine, folder.Path());
      ASSERT_TRUE(cr.started);
      EXPECT_EQ(EchoedArgs(cr.output), (std::vector<std::string>{"-c", name + ".txt"})) << c.CommandLine << "\n"
                                                                                        << cr.output;
      EXPECT_EQ(cr.output.find("\nINJECTED"), std::string::npos) << cr.output;
      EXPECT_EQ(folder.Files(), (std::set<std::string>{tool.location, "out.txt"})) << Show(folder.Files());
    }
  }
}

TEST_F(CmdInjection, CompilePassesFileNamesExactly) {
  for (const Tool& tool : kTools) {
    for (const std::string& name : kFileNames) {
      SCOPED_TRACE("name [" + name + "] tool [" + tool.text4 + "]");
      Folder folder;
      folder.PlaceTool(tool.location);
      WriteFileText(folder / (name + ".txt"), "script\r\n");
      JobCommand c = CompileCommand(ToolText(tool, folder), name, sys_);
      ASSERT_FALSE(c.Refused) << c.Refusal;
      Result r = RunTool(c.CommandLine, folder.Path());
      ASSERT_TRUE(r.started);
      EXPECT_EQ(EchoedArgs(r.output), (std::vector<std::string>{"-c", name + ".txt"})) << c.CommandLine << "\n"
                                                                                       << r.output;
      EXPECT_EQ(folder.Files(), (std::set<std::string>{tool.location, name + ".txt"})) << Show(folder.Files());
    }
  }
}

// The fixture sees injection and expansion when they happen: the verbatim
// line runs the second command, and delayed expansion changes a name.
TEST_F(CmdInjection, VerbatimLinesWouldRunASecondCommand) {
  Folder folder;
  folder.PlaceTool("qarn-echo.exe");
  Result r = RunLine("cmd /c qarn-echo.exe -c x & echo INJECTED > pwned.txt", folder.Path());
  ASSERT_TRUE(r.started);
  EXPECT_NE(ReadFileText(folder / "pwned.txt").find("INJECTED"), std::string::npos);

  JobCommand safe = CompileCommand("qarn-echo.exe", "bang!cd!bang", sys_);
  std::string delayed = safe.CommandLine;
  delayed.replace(delayed.find("/v:OFF"), 6, "/v:ON");
  const std::vector<std::string> exact = {"-c", "bang!cd!bang.txt"};
  EXPECT_NE(EchoedArgs(RunTool(delayed, folder.Path()).output), exact);
  EXPECT_EQ(EchoedArgs(RunTool(safe.CommandLine, folder.Path()).output), exact);
}

// cmd.exe by its full path: a cmd.exe among the user's files is not run,
// though process creation would find it first by a bare name.
TEST_F(CmdInjection, AnInterpreterInTheCurrentFolderIsNotRun) {
  Folder folder;
  folder.PlaceTool("qarn-echo.exe");
  folder.PlaceTool("cmd.exe");
  Result r = RunTool(CompileCommand("qarn-echo.exe", "level1", sys_).CommandLine, folder.Path());
  EXPECT_EQ(EchoedArgs(r.output), (std::vector<std::string>{"-c", "level1.txt"})) << r.output;
  EXPECT_EQ(r.output.find("cmdline=[\"qarn-echo.exe\""), 0u) << r.output;

  Result planted = RunTool(CompileCommand("qarn-echo.exe", "level1", "").CommandLine, folder.Path());
  EXPECT_EQ(planted.output.find("cmdline=[cmd.exe /d"), 0u) << planted.output;
}

TEST_F(CmdInjection, UnpackAndStartupPassExactlyTheirArguments) {
  std::vector<std::string> names = kFileNames;
  names.insert(names.end(), kTypedNames.begin(), kTypedNames.end());
  for (const char* s : {"trail\\", "trail\\\\", "\\\\server\\share\\", "line\r\nbreak", "\t"}) names.push_back(s);
  for (const Tool& tool : kTools) {
    Folder folder;
    folder.PlaceTool(tool.location);
    for (const std::string& name : names) {
      SCOPED_TRACE("name [" + name + "] tool [" + tool.text4 + "]");
      JobCommand u = UnpackCommand(ToolText(tool, folder), name);
      ASSERT_FALSE(u.Refused) << u.Refusal;
      Result r = RunTool(u.CommandLine, folder.Path());
      ASSERT_TRUE(r.started) << u.CommandLine;
      EXPECT_EQ(EchoedArgs(r.output), (std::vector<std::string>{"-p", "x", name})) << u.CommandLine << "\n" << r.output;
    }
    JobCommand s = StartupCommand(ToolText(tool, folder));
    ASSERT_FALSE(s.Refused);
    Result r = RunTool(s.CommandLine, folder.Path());
    ASSERT_TRUE(r.started) << s.CommandLine;
    EXPECT_TRUE(HasArgEchoReport(r.output)) << r.output;
    EXPECT_EQ(EchoedArgs(r.output), std::vector<std::string>{}) << r.output;
    EXPECT_EQ(folder.Files(), std::set<std::string>{tool.location});
  }
}

// Empty fields: an empty tool name still runs cmd.exe (which finds nothing
// to run) and fails process creation; an empty archive is one empty argument.
TEST_F(CmdInjection, EmptyFieldsStillRun) {
  Folder folder;
  folder.PlaceTool("qarn-echo.exe");
  Result d = RunLine(DecompileCommand("", "a", " ", "a", sys_).CommandLine, folder.Path());
  EXPECT_TRUE(d.started);
  EXPECT_FALSE(HasArgEchoReport(ReadFileText(folder / "a.txt")));
  EXPECT_FALSE(RunLine(UnpackCommand("", "a").CommandLine, folder.Path()).started);
  EXPECT_FALSE(RunLine(StartupCommand("").CommandLine, folder.Path()).started);
  EXPECT_EQ(EchoedArgs(RunTool(UnpackCommand("qarn-echo.exe", "").CommandLine, folder.Path()).output),
            (std::vector<std::string>{"-p", "x", ""}));
}

}  // namespace
