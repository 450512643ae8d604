// Compile on Save: from the end of an outside write of a listed script (the
// writer's CloseHandle) to the start of its compile in the real window, with
// the real qarn.exe, under Wine. The settle rule waits 300 ms of quiet; the
// rest is the folder watch's notice, its gather and the timer.
//
// Run it from the build's bin folder (qarn.exe and intro.txt are taken from ../demo).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Base.h"
#include "ui/Form1.h"
#include "bench/ui/FormLoop.h"
#include "services/SystemServices.h"
#include "ui/layout/WindowLayout.h"

using namespace tolvane;

namespace {

constexpr int kRounds = 10;

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string ReadAll(const std::string& Path) {
  std::string bytes;
  HANDLE h = CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(h);
  return bytes;
}

}  // namespace

int main() {
  CreateDirectoryA("Z:\\tmp", nullptr);
  const std::string dir = "Z:\\tmp\\tolvane-bench-save-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  const std::string demo = ModuleDirectory() + "\\..\\demo\\";
  CopyFileA((demo + "qarn.exe").c_str(), (dir + "\\qarn.exe").c_str(), FALSE);
  const std::string script = ReadAll(demo + "intro.txt");
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  SetCurrentDirectoryA(dir.c_str());

  const std::string root = "Software\\TolvaneBench\\save-" + std::to_string(GetCurrentProcessId());
  const SettingsStore settings(root);
  settings.SaveSetting("TolvaneBench", ToolSetting::Section, ToolSetting::Key, "qarn.exe");
  settings.SaveFlag("TolvaneBench", CompileOnSaveSetting::Section, CompileOnSaveSetting::Key, true);
  std::vector<double> latency;
  {
    Form1 form;
    Form1Options options;
    options.SettingsRoot = root;
    options.AppName = "TolvaneBench";
    if (!form.Create(options)) {
      std::printf("the window could not be created\n");
      return 1;
    }
    Loop(&form, [&] { return !form.JobRunning(); });  // the start-up run
    for (int r = 0; r < kRounds; ++r) {
      const std::string text = script + std::string(static_cast<std::size_t>(r), '\n');
      HANDLE h = CreateFileA("level1.txt", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
      DWORD written = 0;
      WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
      CloseHandle(h);
      const auto closed = std::chrono::steady_clock::now();
      bool started = false;
      while (!started && Ms(std::chrono::steady_clock::now() - closed) < 5000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        Pump(&form);
        started = form.JobRunning();
      }
      latency.push_back(started ? Ms(std::chrono::steady_clock::now() - closed) : -1);
      Loop(&form, [&] { return !form.JobRunning(); });
      const auto settle = std::chrono::steady_clock::now();
      Loop(&form, [&] { return Ms(std::chrono::steady_clock::now() - settle) > 500; });  // apart from the next
    }
  }
  RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());
  SetCurrentDirectoryA(previous);
  for (const char* name : {"level1.txt", "level1.qb", "qarn.exe"}) DeleteFileA((dir + "\\" + name).c_str());
  RemoveDirectoryA(dir.c_str());

  std::vector<double> sorted = latency;
  std::sort(sorted.begin(), sorted.end());
  std::printf(
      "end of an outside write to the start of its compile: median %.0f ms, min %.0f, max %.0f of %d "
      "(the settle rule's quiet time: 300 ms)\n",
      sorted[sorted.size() / 2], sorted.front(), sorted.back(), kRounds);
  return sorted.front() < 0 ? 1 : 0;
}
