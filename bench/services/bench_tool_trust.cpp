// What a job pays to check a tool that came with the folder (ToolTrust.h):
// the SHA-256 of the tool's bytes through CNG, for the build's qarn.exe
// beside this program (or the files named as arguments, the release's
// qarn.exe among them), and the whole check of an untrusted copy (two
// hashes: its own and Tolvane's own tool's) and of a trusted one (one).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "base/Base.h"
#include "services/SystemServices.h"

using namespace tolvane;

namespace {

constexpr int kRounds = 21;

template <typename Work>
double MedianMs(Work work) {
  std::vector<double> ms;
  for (int i = 0; i < kRounds; ++i) {
    const double start = Now();
    work();
    ms.push_back((Now() - start) * 1000.0);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

double SizeMb(const std::string& Path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(Widen(Path).c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<double>(data.nFileSizeHigh) * 4294967296.0 + data.nFileSizeLow) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) files.push_back(FullPath(argv[i]));
  if (files.empty()) files.push_back(ModuleDirectory() + "\\qarn.exe");
  for (const std::string& file : files) {
    if (FileSha256(file).empty()) {
      std::printf("%s: cannot be hashed\n", file.c_str());
      return 1;
    }
    const double mb = SizeMb(file);
    const double ms = MedianMs([&] { FileSha256(file); });
    std::printf("FileSha256 %s: %.2f MB, median %.2f ms (%.0f MB/s) of %d rounds\n", file.c_str(), mb, ms,
                mb / (ms / 1000.0), kRounds);
  }

  // The check as a job makes it, on a copy in a folder of its own.
  const std::string root = "Software\\TolvaneBench\\trust-" + std::to_string(GetCurrentProcessId());
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::string copy = Narrow(temp) + "tolvane-bench-trust-" + std::to_string(GetCurrentProcessId()) + ".exe";
  CopyFileW(Widen(files.front()).c_str(), Widen(copy).c_str(), FALSE);
  // One byte changed: neither trusted nor Tolvane's own tool's bytes.
  const HANDLE file = CreateFileW(Widen(copy).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD written = 0;
  SetFilePointer(file, 0, nullptr, FILE_END);
  WriteFile(file, "x", 1, &written, nullptr);
  CloseHandle(file);
  const ToolTrust trust(SettingsStore(root), "bench");
  const double untrusted = MedianMs([&] { trust.Check(copy); });
  trust.Trust(copy, trust.Check(copy).Sha256);
  const double trusted = MedianMs([&] { trust.Check(copy); });
  std::printf("ToolTrust::Check, a copy of %.2f MB: untrusted %.2f ms, trusted %.2f ms (medians)\n", SizeMb(copy),
              untrusted, trusted);
  DeleteFileW(Widen(copy).c_str());
  RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());
  return 0;
}
