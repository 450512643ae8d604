// What Job > Decompile All Listed costs over the bare jobs it runs, and how
// responsive the window stays meanwhile. In a folder of 300 small scripts
// (copies of the demo's level1.qb) with the real qarn.exe:
//   1. the baseline: the very command lines a Decompile runs, one after
//      another from a plain program (CreateProcess with the tool's standard
//      output on NAME.txt, and wait), and the same plain loop keeping 2, 4
//      and 8 running at a time (what the system gives side by side);
//   2. the real Form1 running Decompile All over the same folder, from the
//      menu command to the status " Done.", while a second thread posts a
//      click on Refresh every 100 ms: the batch's total, the ratio to 1, and
//      how long a click waited to be handled; with Job > Jobs at once 1,
//      then 2, 4, 8 and one per processor (a fresh window each, in the same
//      run), each against the bare loop at the same count.
// Run it from the build's bin folder (qarn.exe is taken from ../demo).
// Optional argument: the number of scripts.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Base.h"
#include "bench/BenchClock.h"
#include "bench/ui/ClickProbe.h"
#include "ui/Form1.h"
#include "core/jobs/JobRules.h"
#include "runner/JobRunner.h"
#include "services/SystemServices.h"
#include "ui/layout/WindowLayout.h"

using namespace tolvane;

namespace {

std::string Name(int I) {
  char name[16];
  std::snprintf(name, sizeof name, "s%03d", I);
  return name;
}

// A fresh folder with the tool and Count scripts; removed at the end.
struct Folder {
  std::string path;
  int count;
  Folder(int Count) : count(Count) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    path = std::string(temp) + "tolvane-bench-batch-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path.c_str(), nullptr);
    const std::string demo = ModuleDirectory() + "\\..\\demo\\";
    CopyFileA((demo + "qarn.exe").c_str(), (path + "\\qarn.exe").c_str(), FALSE);
    for (int i = 0; i < Count; ++i)
      CopyFileA((demo + "level1.qb").c_str(), (path + "\\" + Name(i) + ".qb").c_str(), FALSE);
  }
  // A tool that has just ended may hold its NAME.txt a moment longer under
  // Wine; a text left over would bring up the batch's replace question.
  void RemoveTexts() const {
    for (int i = 0; i < count; ++i) {
      const std::string text = path + "\\" + Name(i) + ".txt";
      for (int tries = 0; !DeleteFileA(text.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND && tries < 100; ++tries)
        Sleep(20);
    }
  }
  int Texts() const {
    int n = 0;
    for (int i = 0; i < count; ++i)
      n += GetFileAttributesA((path + "\\" + Name(i) + ".txt").c_str()) != INVALID_FILE_ATTRIBUTES;
    return n;
  }
  ~Folder() {
    RemoveTexts();
    for (int i = 0; i < count; ++i) DeleteFileA((path + "\\" + Name(i) + ".qb").c_str());
    DeleteFileA((path + "\\qarn.exe").c_str());
    RemoveDirectoryA(path.c_str());
  }
};

// 1. The same command lines (the plain option " ", straight into NAME.txt),
// AtOnce of them running at a time, each new one started as one ends: with
// 1 the serial loop, with more what the system itself gives for side by side.
double Baseline(const Folder& Dir, unsigned AtOnce) {
  struct Running {
    UniqueHandle process, out;
  };
  const double start = Now();
  const std::string tool = Dir.path + "\\qarn.exe";
  std::vector<Running> running;
  for (int next = 0; next < Dir.count || !running.empty();) {
    while (next < Dir.count && running.size() < AtOnce) {
      const int i = next++;
      const tolvane::JobCommand command = tolvane::DecompileCommand(tool, Name(i), " ", Name(i), SystemDirectory());
      std::string line = command.CommandLine;
      SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
      UniqueHandle out(CreateFileA((Dir.path + "\\" + Name(i) + ".txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                   &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
      STARTUPINFOA si{};
      si.cb = sizeof si;
      si.dwFlags = STARTF_USESTDHANDLES;
      si.hStdOutput = out.get();
      si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
      PROCESS_INFORMATION pi{};
      if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, Dir.path.c_str(),
                          &si, &pi)) {
        std::printf("cannot start %s: error %lu\n", line.c_str(), GetLastError());
        return 0;
      }
      CloseHandle(pi.hThread);
      running.push_back({UniqueHandle(pi.hProcess), std::move(out)});
    }
    std::vector<HANDLE> waits;
    for (const Running& r : running) waits.push_back(r.process.get());
    const DWORD ended = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, INFINITE);
    if (ended >= WAIT_OBJECT_0 + waits.size()) return 0;
    running.erase(running.begin() + (ended - WAIT_OBJECT_0));
  }
  return Now() - start;
}

// The calling thread's processor time so far, in seconds.
double ThreadCpu() {
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return 0;
  const auto seconds = [](const FILETIME& T) {
    return static_cast<double>(ULARGE_INTEGER{{T.dwLowDateTime, T.dwHighDateTime}}.QuadPart) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

struct WindowResult {
  double seconds = 0;
  // The window thread's processor time over the batch: under Wine far below
  // its busy time, the rest of which it waits for the wineserver, which
  // serves every process of the prefix on one thread.
  double cpu = 0;
  double clickMax = 0, clickMedian = 0;  // ms
  std::size_t clicks = 0;
  std::string status;
};

// 2. Decompile All in the real window.
WindowResult Window(const Folder& Dir, const std::string& SettingsRoot, unsigned AtOnce) {
  WindowResult out;
  SetCurrentDirectoryA(Dir.path.c_str());
  Form1 form;
  Form1Options options;
  options.SettingsRoot = SettingsRoot;
  options.AppName = "TolvaneBenchBatch";
  SettingsStore(SettingsRoot).SaveNumber(options.AppName, JobsAtOnceSetting::Section, JobsAtOnceSetting::Key, AtOnce);
  if (!form.Create(options)) {
    std::printf("the window could not be created\n");
    return out;
  }
  Loop(&form, [&] { return !form.JobRunning(); });  // the start-up run of the tool
  SetWindowTextA(form.Control(ctl::toolField), "qarn.exe");
  HWND status = form.Control(ctl::statusBar);

  const double cpuBefore = ThreadCpu();
  const double start = Now();
  // Sent, not posted: the batch has begun when it returns (a posted one could
  // begin and end, several jobs at once, inside one pass of the loop).
  SendMessageA(form.Hwnd(), WM_COMMAND, MAKEWPARAM(menu::decompileAll, 0), 0);
  ClickProbe clicks(form.Hwnd(), form.Control(ctl::refreshButton));
  Loop(&form, [&] { return !form.JobRunning(); });
  out.seconds = Now() - start;
  out.cpu = ThreadCpu() - cpuBefore;
  out.status = StatusText(status);
  clicks.Finish(&form);
  std::vector<double> waits = clicks.WaitsMs();
  std::sort(waits.begin(), waits.end());
  out.clicks = waits.size();
  if (!waits.empty()) {
    out.clickMax = waits.back();
    out.clickMedian = waits[waits.size() / 2];
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 300;
  const std::string root = "Software\\TolvaneBenchBatch";
  Folder dir(count);

  const double baseline = Baseline(dir, 1);
  const int baselineTexts = dir.Texts();
  std::printf("scripts: %d (copies of level1.qb), qarn.exe -d NAME.qb \" \" > NAME.txt, %u processors\n", count,
              JobRunner::PerProcessor());
  std::printf("baseline, CreateProcess and wait: %.2f s (%.1f ms a job), %d .txt written\n", baseline,
              baseline * 1000 / count, baselineTexts);
  // What the system gives for processes side by side, without a window.
  std::vector<unsigned> counts{1u, 2u, 4u, 8u};
  if (JobRunner::PerProcessor() > 8) counts.push_back(JobRunner::PerProcessor());
  std::vector<double> bare{baseline};
  for (std::size_t i = 1; i < counts.size(); ++i) {
    dir.RemoveTexts();
    bare.push_back(Baseline(dir, counts[i]));
    std::printf("bare loop, %u at once: %.2f s, %.2fx the baseline, %d .txt\n", counts[i], bare.back(),
                baseline > 0 ? bare.back() / baseline : 0.0, dir.Texts());
  }
  for (std::size_t i = 0; i < counts.size(); ++i) {
    dir.RemoveTexts();
    // 0 asks for one per processor, as the menu's last choice does.
    const unsigned atOnce = counts[i];
    const WindowResult window = Window(dir, root, i == 4 ? 0 : atOnce);
    std::printf(
        "window, %u at once: %6.2f s (%.1f ms a job), %.2fx the baseline, %.2fx the bare loop at %u, %d .txt, "
        "status [%s]; window thread's processor time %.2f s; click every 100 ms: %zu answered, wait median %.1f ms, "
        "max %.1f ms\n",
        atOnce, window.seconds, window.seconds * 1000 / count, baseline > 0 ? window.seconds / baseline : 0.0,
        bare[i] > 0 ? window.seconds / bare[i] : 0.0, atOnce, dir.Texts(), window.status.c_str(), window.cpu,
        window.clicks, window.clickMedian, window.clickMax);
  }
  RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());
  return 0;
}
