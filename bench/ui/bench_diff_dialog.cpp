// The differences dialog over a 20,000-line script with 3 changes, under
// Wine: from the call that opens it to the moment it shows with its view
// painted (both files read, compared, the first rows drawn), and one F7 (to
// the next change, scrolled and painted). Aim: under 200 ms to open.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchClock.h"
#include "base/Base.h"
#include "ui/parts/FormParts.h"

using namespace tolvane;

namespace {

constexpr int kLines = 20000;
constexpr int kRounds = 5;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void WriteBytes(const std::string& Path, const std::string& Bytes) {
  HANDLE file = CreateFileW(Widen(Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, Bytes.data(), static_cast<DWORD>(Bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// The dialog of this process once it shows, painted, its change line filled.
HWND Shown(HWND& View, HWND& Text) {
  HWND dialog = FindWindowW(nullptr, Widen(DiffDialog::kTitle).c_str());
  if (!dialog || !IsWindowVisible(dialog)) return nullptr;
  View = GetDlgItem(dialog, DiffDialog::kView);
  Text = GetDlgItem(dialog, DiffDialog::kChangeText);
  if (!View || GetUpdateRect(View, nullptr, FALSE) || GetWindowTextLengthW(Text) == 0) return nullptr;
  return dialog;
}

}  // namespace

int main() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::string folder = Narrow(temp);
  std::string existing, decompiled;
  for (int i = 0; i < kLines; ++i) {
    const std::string line = "  script_" + std::to_string(i) + " = { value = " + std::to_string(i * 7) + " }\r\n";
    existing += line;
    if (i == 100)
      decompiled += "  script_100 = { value = 701 }\r\n";
    else if (i != 10000)
      decompiled += line;
    if (i == 19000) decompiled += "  added = 1\r\n";
  }
  const DiffFiles files{folder + "bench-diff-mine.txt", folder + "bench-diff-new.txt", "level1.txt", "level1.qb"};
  WriteBytes(files.Existing, existing);
  WriteBytes(files.Decompiled, decompiled);

  std::vector<double> opens, steps;
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<double> shownAt{0}, steppedAt{0};
    std::atomic<bool> failed{false};
    std::thread hand([&] {
      HWND view = nullptr, text = nullptr, dialog = nullptr;
      for (int i = 0; i < 20000 && !(dialog = Shown(view, text)); ++i) Sleep(1);
      if (!dialog) {
        failed = true;
        return;
      }
      shownAt = Now();
      const double before = Now();
      PostMessageW(view, WM_KEYDOWN, VK_F7, 1);
      wchar_t line[64] = L"";
      for (int i = 0; i < 20000; ++i) {
        GetWindowTextW(text, line, 64);
        if (std::wstring(line) == L"Change 1 of 3" && !GetUpdateRect(view, nullptr, FALSE)) break;
        Sleep(1);
      }
      steppedAt = Now() - before;
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    const double start = Now();
    DiffDialog::Show(nullptr, files);
    hand.join();
    if (failed) {
      std::printf("the dialog did not show\n");
      return 1;
    }
    opens.push_back((shownAt - start) * 1000);
    steps.push_back(steppedAt * 1000);
  }
  DeleteFileW(Widen(files.Existing).c_str());
  DeleteFileW(Widen(files.Decompiled).c_str());
  std::printf("differences of a %d-line script with 3 changes (%zu + %zu bytes), %d rounds:\n", kLines,
              existing.size(), decompiled.size(), kRounds);
  std::printf("  open until shown and painted: median %.1f ms (aim: under 200 ms)\n", Median(opens));
  std::printf("  F7 to the next change, painted: median %.1f ms\n", Median(steps));
  return 0;
}
