// What it costs to judge a tool's error line as a link: the file's look-up
// by name alone (made full, its attributes read) against the whole check of
// OpenedFile (made full and long, its name against PATHEXT, its first four
// bytes read), per line, for a text file and for a program, in a folder of
// the system's temporary folder, and in a folder named by its short name
// ("~": the long form is asked for). Medians of five rounds of 2,000 lines.
// The log judges each file once a job (ErrorLinks), so this is the cost of
// a file's first error line.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Base.h"
#include "bench/BenchClock.h"
#include "services/SystemServices.h"

using namespace tolvane;

namespace {

constexpr int kLines = 2000;
constexpr int kRounds = 5;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <typename Judge>
double MicrosecondsPerLine(const Judge& Look) {
  std::vector<double> rounds;
  for (int round = 0; round < kRounds; ++round) {
    const double start = Now();
    int found = 0;
    for (int i = 0; i < kLines; ++i) found += Look() ? 1 : 0;
    rounds.push_back((Now() - start) * 1e6 / kLines);
    if (found != 0 && found != kLines) std::printf("the answer changed between lines\n");
  }
  return Median(rounds);
}

void Write(const std::string& Path, const std::string& Bytes) {
  UniqueHandle file(CreateFileW(Widen(Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  WriteFile(file.get(), Bytes.data(), static_cast<DWORD>(Bytes.size()), &written, nullptr);
}

}  // namespace

int main() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::string folder = Narrow(temp) + "tolvane bench links " + std::to_string(GetCurrentProcessId());
  CreateDirectoryW(Widen(folder).c_str(), nullptr);
  const std::string text = folder + "\\level1.txt", program = folder + "\\payload.dat";
  Write(text, "one\ntwo\nthree\n");
  Write(program, std::string("MZ\x90\0", 4) + std::string(60, '\0'));
  std::printf("per error line, %d lines, median of %d rounds\n", kLines, kRounds);
  const struct {
    const char* Label;
    std::string File;
  } files[] = {{"level1.txt", text}, {"payload.dat (MZ)", program}, {"level1.txt, short folder", ShortPath(text)}};
  for (const auto& file : files) {
    const double byName = MicrosecondsPerLine([&] { return IsFile(FullPath(file.File)); });
    const double whole = MicrosecondsPerLine([&] { return OpenedFile::Of(file.File).Text; });
    std::printf("  %-26s by name alone %7.1f us   whole check %7.1f us (%s)\n", file.Label, byName, whole,
                OpenedFile::Of(file.File).Text ? "a link" : "no link");
  }
  DeleteFileW(Widen(text).c_str());
  DeleteFileW(Widen(program).c_str());
  RemoveDirectoryW(Widen(folder).c_str());
  return 0;
}
