// How long the file list takes for a folder of 40,000 matching scripts:
// the system's enumeration alone, Refresh into the real window's fileList,
// a keystroke in the filter line (the window's whole update: the text
// changed, the list filled again and painted, the count shown), and
// one file made or deleted by another program, which the list follows: the
// window's time for that update (the longest message it handled while the
// change came in) against Refresh's full reading.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/Form1.h"
#include "bench/ui/FormLoop.h"
#include "ui/layout/WindowLayout.h"

using namespace tolvane;

namespace {

constexpr int kFiles = 40000;
constexpr int kRounds = 5;

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int EnumerateOnly() {
  WIN32_FIND_DATAA data;
  HANDLE find =
      FindFirstFileExA(".\\*.qb", FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int n = 0;
  do ++n;
  while (FindNextFileA(find, &data));
  FindClose(find);
  return n;
}

// Under Wine each file created through the system costs a scan of the
// folder (names are matched without regard to case), so 40,000 of them take
// minutes; the folder is filled from the Unix side when it can be, and the
// rest (on Windows: everything) through CreateFile.
void FillFolder(const std::string& Dir, const std::string& UnixDir) {
  const std::string marker = Dir + ".filled";
  std::string line = "/bin/sh -c \"cd '" + UnixDir + "' && seq -f 'script_%05.0f.qb' 0 " + std::to_string(kFiles - 1) +
                     " | xargs touch && touch '" + UnixDir + ".filled'\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    for (int i = 0; i < 3000 && GetFileAttributesA(marker.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
    DeleteFileA(marker.c_str());
  }
  for (int i = 0; i < kFiles; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "script_%05d.qb", i);
    const std::string path = Dir + "\\" + name;
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
}

void RemoveFolder(const std::string& Dir, const std::string& UnixDir) {
  std::string line = "/bin/rm -rf \"" + UnixDir + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    for (int i = 0; i < 3000 && GetFileAttributesA(Dir.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
  }
  if (GetFileAttributesA(Dir.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  for (int i = 0; i < kFiles; ++i) {
    char name[MAX_PATH];
    std::snprintf(name, sizeof name, "%s\\script_%05d.qb", Dir.c_str(), i);
    DeleteFileA(name);
  }
  RemoveDirectoryA(Dir.c_str());
}

// Handles pending messages as the program's loop does, and returns the
// longest time one of them took the window (ms).
double PumpTimed(Form1& Form) {
  double longest = 0;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    const auto t0 = std::chrono::steady_clock::now();
    if (!Form.PreTranslateMessage(msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    longest = std::max(longest, Ms(std::chrono::steady_clock::now() - t0));
  }
  return longest;
}

// Makes (or deletes) one script from another process (the Unix shell, as the
// folder was filled), then runs the loop until the list shows it; the
// longest message handled meanwhile is the update's cost to the window. A
// negative figure: the list did not follow within 5 s.
double OneChange(Form1& Form, const std::string& UnixDir, const std::string& Name, bool Make) {
  HWND list = Form.Control(ctl::fileList);
  const LRESULT before = SendMessageA(list, LB_GETCOUNT, 0, 0);
  std::string line = "/bin/sh -c \"cd '" + UnixDir + "' && " + (Make ? "touch '" : "rm '") + Name + "'\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  double longest = 0;
  const auto start = std::chrono::steady_clock::now();
  while (SendMessageA(list, LB_GETCOUNT, 0, 0) == before) {
    if (Ms(std::chrono::steady_clock::now() - start) > 5000) return -1;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    longest = std::max(longest, PumpTimed(Form));
  }
  return longest;
}

}  // namespace

int main() {
  CreateDirectoryA("Z:\\tmp", nullptr);
  const std::string leaf = "tolvane-bench-files-" + std::to_string(GetCurrentProcessId());
  const std::string dir = "Z:\\tmp\\" + leaf;
  const std::string unixDir = "/tmp/" + leaf;
  CreateDirectoryA(dir.c_str(), nullptr);
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);

  auto t0 = std::chrono::steady_clock::now();
  FillFolder(dir, unixDir);
  SetCurrentDirectoryA(dir.c_str());
  std::printf("folder: %d files made in %.0f ms\n", kFiles, Ms(std::chrono::steady_clock::now() - t0));
  std::vector<double> enumerate, refresh, keystrokes;
  int enumerated = 0;
  for (int r = 0; r < kRounds; ++r) {
    t0 = std::chrono::steady_clock::now();
    enumerated = EnumerateOnly();
    enumerate.push_back(Ms(std::chrono::steady_clock::now() - t0));
  }

  const std::string root = "Software\\TolvaneBench\\files-" + std::to_string(GetCurrentProcessId());
  LRESULT listed = 0;
  double startUp = 0;
  std::vector<double> changes;
  {
    Form1 form;
    Form1Options options;
    options.SettingsRoot = root;
    t0 = std::chrono::steady_clock::now();
    if (!form.Create(options)) {
      std::printf("the window could not be created\n");
      return 1;
    }
    startUp = Ms(std::chrono::steady_clock::now() - t0);
    Pump(nullptr);
    HWND refreshButton = form.Control(ctl::refreshButton);
    for (int r = 0; r < kRounds; ++r) {
      t0 = std::chrono::steady_clock::now();
      SendMessageA(refreshButton, BM_CLICK, 0, 0);
      refresh.push_back(Ms(std::chrono::steady_clock::now() - t0));
      Pump(nullptr);
    }
    listed = SendMessageA(form.Control(ctl::fileList), LB_GETCOUNT, 0, 0);

    // Keystrokes typed one after another, then taken back: from every name
    // kept to one, and back to all (after the filter's Esc).
    HWND filter = form.Control(ctl::filterField);
    HWND list = form.Control(ctl::fileList);
    const char* const texts[] = {"s",           "sc",           "script_",     "script_1",  "script_12", "script_123",
                                 "script_1234", "script_12345", "script_1234", "script_12", "script_",   ""};
    for (const char* text : texts) {
      t0 = std::chrono::steady_clock::now();
      SetWindowTextA(filter, text);
      UpdateWindow(form.Hwnd());
      UpdateWindow(list);
      const double ms = Ms(std::chrono::steady_clock::now() - t0);
      const LRESULT kept = SendMessageA(list, LB_GETCOUNT, 0, 0);
      std::printf("filter \"%s\": %6.1f ms (%ld listed)\n", text, ms, static_cast<long>(kept));
      keystrokes.push_back(ms);
      Pump(nullptr);
    }
    for (int r = 0; r < kRounds; ++r) {
      const std::string name = "script_new_" + std::to_string(r) + ".qb";
      changes.push_back(OneChange(form, unixDir, name, true));
      changes.push_back(OneChange(form, unixDir, name, false));
    }
  }
  RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());

  const double e = Median(enumerate), l = Median(refresh);
  std::printf("enumeration alone:      %6.1f ms median of %d (%d names, %.2f us per name)\n", e, kRounds, enumerated,
              1000.0 * e / kFiles);
  std::printf("Refresh into fileList:     %6.1f ms median of %d (%ld entries, %.2f us per entry)\n", l, kRounds,
              static_cast<long>(listed), 1000.0 * l / kFiles);
  std::printf("start-up with the list: %6.1f ms (window, listing, tool started)\n", startUp);
  std::printf("list / enumeration:     %6.2f\n", l / e);
  std::printf("filter keystroke:       %6.1f ms median, %.1f ms at most (aim: 100 ms)\n", Median(keystrokes),
              *std::max_element(keystrokes.begin(), keystrokes.end()));
  const double c = Median(changes);
  std::printf(
      "one file made or deleted by another program: the window's update %.1f ms median of %d (max %.1f), "
      "Refresh / update %.0f\n",
      c, static_cast<int>(changes.size()), *std::max_element(changes.begin(), changes.end()), l / c);

  std::fflush(stdout);
  SetCurrentDirectoryA(previous);
  RemoveFolder(dir, unixDir);
  return listed == kFiles ? 0 : 1;
}
