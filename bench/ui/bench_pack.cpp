// What Job > Pack Listed Scripts costs over the tool run alone. In a folder
// of 300 small scripts (copies of the demo's level1.qb) with the real
// qarn.exe:
//   1. the baseline: "qarn.exe -p c ARCHIVE s000.qb ... s299.qb" from a plain
//      program (CreateProcess and wait);
//   2. the real Form1 running the Pack from the menu command to its end (the
//      temporary archive, its comparison and its rename included);
//   3. the same with names too long for one command line (the list file, and
//      the tool's usage read once for @LIST).
// Each the median of 7 runs. Run it from the build's bin folder (qarn.exe is
// taken from ../demo). Optional argument: the number of scripts.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Base.h"
#include "bench/BenchClock.h"
#include "ui/Form1.h"
#include "bench/ui/FormLoop.h"
#include "core/jobs/JobRules.h"
#include "services/SystemServices.h"
#include "ui/layout/WindowLayout.h"

using namespace tolvane;

namespace {

constexpr int kRuns = 7;

std::string Name(int I, bool Long) {
  char name[16];
  std::snprintf(name, sizeof name, "s%03d", I);
  return Long ? std::string(name) + " a script name long enough that three hundred fill no command line.qb"
              : std::string(name) + ".qb";
}

// A fresh folder with the tool and Count scripts; removed at the end.
struct Folder {
  std::string path;
  int count;
  bool longNames;
  Folder(int Count, bool Long) : count(Count), longNames(Long) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    path = std::string(temp) + "tolvane-bench-pack-" + std::to_string(GetCurrentProcessId()) + (Long ? "-long" : "");
    CreateDirectoryA(path.c_str(), nullptr);
    const std::string demo = ModuleDirectory() + "\\..\\demo\\";
    CopyFileA((demo + "qarn.exe").c_str(), (path + "\\qarn.exe").c_str(), FALSE);
    for (int i = 0; i < Count; ++i)
      CopyFileA((demo + "level1.qb").c_str(), (path + "\\" + Name(i, Long)).c_str(), FALSE);
  }
  std::string File(const std::string& Name) const { return path + "\\" + Name; }
  ~Folder() {
    for (int i = 0; i < count; ++i) DeleteFileA(File(Name(i, longNames)).c_str());
    for (const char* name : {"qarn.exe", "bare.prx", "window.prx"}) DeleteFileA(File(name).c_str());
    RemoveDirectoryA(path.c_str());
  }
};

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values.empty() ? 0 : Values[Values.size() / 2];
}

// 1. The tool alone, every name on its line.
double Bare(const Folder& Dir) {
  std::vector<std::string> names;
  for (int i = 0; i < Dir.count; ++i) names.push_back(Name(i, false));
  std::string line = tolvane::PackCommand(Dir.File("qarn.exe"), "bare.prx", names, SystemDirectory()).CommandLine;
  std::vector<double> runs;
  for (int run = 0; run < kRuns; ++run) {
    DeleteFileA(Dir.File("bare.prx").c_str());
    const double start = Now();
    // Its 301 lines into NUL: a tool with no standard output under Wine
    // writes them to the terminal, some 6 ms a line.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const UniqueHandle nul(
        CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = nul.get();
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, Dir.path.c_str(), &si,
                        &pi)) {
      std::printf("cannot start the tool: error %lu\n", GetLastError());
      return 0;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    runs.push_back(Now() - start);
  }
  return Median(runs);
}

// 2, 3. The Pack in the real window, into an archive that is not there yet.
double Window(const Folder& Dir, const std::string& SettingsRoot, std::string& Status) {
  SetCurrentDirectoryA(Dir.path.c_str());
  Form1 form;
  Form1Options options;
  options.SettingsRoot = SettingsRoot;
  options.AppName = "TolvaneBenchPack";
  if (!form.Create(options)) {
    std::printf("the window could not be created\n");
    return 0;
  }
  Loop(&form, [&] { return !form.JobRunning(); });  // the start-up run of the tool
  SetWindowTextA(form.Control(ctl::toolField), "qarn.exe");
  SetWindowTextA(form.Control(ctl::packArchiveField), "window.prx");
  std::vector<double> runs;
  for (int run = 0; run < kRuns; ++run) {
    DeleteFileA(Dir.File("window.prx").c_str());
    const double start = Now();
    SendMessageA(form.Hwnd(), WM_COMMAND, MAKEWPARAM(menu::packListed, 0), 0);
    Loop(&form, [&] { return !form.JobRunning(); });
    runs.push_back(Now() - start);
  }
  Status = StatusText(form.Control(ctl::statusBar));
  return Median(runs);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 300;
  const std::string root = "Software\\TolvaneBenchPack";
  std::string status;
  {
    Folder dir(count, false);
    const double bare = Bare(dir);
    const double window = Window(dir, root, status);
    std::printf("scripts: %d (copies of level1.qb), the median of %d runs each\n", count, kRuns);
    std::printf("tool alone, qarn.exe -p c ARCHIVE NAME.qb...: %.1f ms\n", bare * 1000);
    std::printf("window, Job > Pack Listed Scripts: %.1f ms, %.2fx the tool alone, status [%s]\n", window * 1000,
                bare > 0 ? window / bare : 0.0, status.c_str());
  }
  {
    Folder dir(count, true);
    const double window = Window(dir, root, status);
    std::printf("window, names of 80 characters (a list file): %.1f ms, status [%s]\n", window * 1000, status.c_str());
  }
  RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());
  return 0;
}
