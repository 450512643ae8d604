// Figures of the console pipe control, printed as text:
//   1. a child writing 8 MiB, read through ShellPipe at PollInterval 250
//      (the next read comes at once while output flows), against a plain
//      loop reading the same child's pipe as fast as it can;
//   2. what one read per 250 ms tick can carry for a few output pipe sizes
//      (how ShellPipe::OutputPipeSize was chosen);
//   3. the cost of one tick with nothing waiting, and with 256 KiB waiting;
//   4. the input path: 20,480 SendLine calls of 512 bytes to a child that
//      reads nothing (the queue grows to 10 MiB), and one tick with that
//      queue waiting.
#include "base/Base.h"
#include "bench/BenchClock.h"
#include "pipe/ShellPipe.h"
#include "pipe/ShellPipeTestAccess.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace tolvane;

namespace {

constexpr DWORD kMiB = 1024 * 1024;
constexpr DWORD kTotal = 8 * kMiB;

std::string Child(const std::string& Args) { return "\"" + ModuleDirectory() + "\\pipe_test_child.exe\" " + Args; }

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

struct Taker : ShellPipeEvents {
  ShellPipe* pipe = nullptr;
  uint64_t bytes = 0;
  bool finished = false;
  void DataArrival(int32_t) override { bytes += pipe->GetData().size(); }
  void ChildFinished() override {
    bytes += pipe->GetData().size();
    finished = true;
  }
};

double ShellPipeThroughput() {
  Taker taker;
  ShellPipe pipe(&taker);  // PollInterval 250, FlowingPollInterval while output flows
  taker.pipe = &pipe;
  const double start = Now();
  if (pipe.Run(Child("out:" + std::to_string(kTotal))) != ShellPipe::RunStarted) return 0;
  while (!taker.finished) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    Pump();
  }
  const double seconds = Now() - start;
  pipe.FinishChild();
  if (taker.bytes != kTotal)
    std::printf("  (ShellPipe got %llu bytes!)\n", static_cast<unsigned long long>(taker.bytes));
  return kTotal / seconds / kMiB;
}

struct Started {
  UniqueHandle process, thread, read;
};

Started StartWithPipe(const std::string& Args, DWORD PipeSize) {
  Started s;
  SECURITY_ATTRIBUTES sa{};
  sa.nLength = sizeof(sa);
  sa.bInheritHandle = TRUE;
  UniqueHandle write;
  CreatePipe(s.read.put(), write.put(), &sa, PipeSize);
  SetHandleInformation(s.read.get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  si.hStdOutput = si.hStdError = write.get();
  std::string commandLine = Child(Args);
  PROCESS_INFORMATION pi{};
  if (CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    s.process.reset(pi.hProcess);
    s.thread.reset(pi.hThread);
  }
  return s;
}

double PlainLoopThroughput(DWORD PipeSize) {
  const double start = Now();
  Started s = StartWithPipe("out:" + std::to_string(kTotal), PipeSize);
  std::vector<char> buf(kMiB);
  uint64_t bytes = 0;
  DWORD got = 0;
  while (ReadFile(s.read.get(), buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr) && got > 0) bytes += got;
  const double seconds = Now() - start;
  WaitForSingleObject(s.process.get(), INFINITE);
  if (bytes != kTotal) std::printf("  (plain loop got %llu bytes!)\n", static_cast<unsigned long long>(bytes));
  return kTotal / seconds / kMiB;
}

// One peek and one read of at most PipeSize bytes per 250 ms, for Seconds:
// what a tick-driven reader carries. (The peek also counts a write the child
// has pending, so the read is capped as the control caps it.)
double TickRateThroughput(DWORD PipeSize, double Seconds) {
  Started s = StartWithPipe("out:" + std::to_string(64 * kMiB), PipeSize);
  std::string buf;
  uint64_t bytes = 0;
  const double start = Now();
  while (Now() - start < Seconds) {
    Sleep(250);
    DWORD waiting = 0, got = 0;
    if (!PeekNamedPipe(s.read.get(), nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) continue;
    waiting = std::min(waiting, PipeSize);
    buf.resize(waiting);
    if (ReadFile(s.read.get(), &buf[0], waiting, &got, nullptr)) bytes += got;
  }
  const double seconds = Now() - start;
  TerminateProcess(s.process.get(), 0);
  WaitForSingleObject(s.process.get(), INFINITE);
  return bytes / seconds / kMiB;
}

struct Discard : ShellPipeEvents {
  ShellPipe* pipe = nullptr;
  void DataArrival(int32_t) override { pipe->GetData(); }
};

// Microseconds per tick, median of Rounds, with Waiting bytes in the output pipe before each.
double TickCost(DWORD Waiting, int Rounds) {
  Discard events;
  ShellPipe pipe(&events);  // no tick of its own during the run
  pipe.PollInterval(ShellPipe::MaxPollInterval);
  events.pipe = &pipe;
  pipe.Run(Child("hang"));
  // The control reads a pipe of the benchmark's own, filled between ticks.
  UniqueHandle read, write;
  CreatePipe(read.put(), write.put(), nullptr, ShellPipe::OutputPipeSize);
  UniqueHandle childRead(ShellPipeTestAccess::SwapOutputRead(pipe, read.release()));
  const std::string block(Waiting, 'x');
  std::vector<double> times;
  for (int i = 0; i < Rounds; ++i) {
    DWORD done = 0;
    if (Waiting > 0) WriteFile(write.get(), block.data(), Waiting, &done, nullptr);
    const double start = Now();
    ShellPipeTestAccess::Tick(pipe);
    times.push_back((Now() - start) * 1e6);
  }
  pipe.FinishChild(0);
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Seconds for Lines SendLine calls of LineBytes each to a child that never
// reads, and microseconds of one tick afterwards (median of Rounds), with the
// whole queue still waiting.
struct InputCost {
  double sendSeconds = 0;
  double tickMicros = 0;
};

InputCost SendLineCost(int Lines, size_t LineBytes, int Rounds) {
  InputCost cost;
  ShellPipe pipe(nullptr);
  pipe.PollInterval(ShellPipe::MaxPollInterval);
  if (pipe.Run(Child("hang")) != ShellPipe::RunStarted) return cost;
  const std::string line(LineBytes, 'y');
  const double start = Now();
  for (int i = 0; i < Lines; ++i) pipe.SendLine(line);
  cost.sendSeconds = Now() - start;
  std::vector<double> times;
  for (int i = 0; i < Rounds; ++i) {
    const double t = Now();
    ShellPipeTestAccess::Tick(pipe);
    times.push_back((Now() - t) * 1e6);
  }
  std::sort(times.begin(), times.end());
  cost.tickMicros = times[times.size() / 2];
  pipe.FinishChild(0);
  return cost;
}

}  // namespace

int main() {
  std::printf("console pipe, output pipe of %d KiB\n", ShellPipe::OutputPipeSize / 1024);
  const double viaPipe = ShellPipeThroughput();
  const double plain = PlainLoopThroughput(ShellPipe::OutputPipeSize);
  const double plainDefault = PlainLoopThroughput(0);
  std::printf("8 MiB from a child, ShellPipe at PollInterval 250: %8.2f MiB/s\n", viaPipe);
  std::printf("8 MiB from a child, plain blocking read loop:      %8.2f MiB/s (same pipe size), ratio %.3f\n", plain,
              viaPipe / plain);
  std::printf("                    plain loop, default pipe:      %8.2f MiB/s\n", plainDefault);
  std::printf("one read per 250 ms tick, by output pipe size:\n");
  for (DWORD size : {4096u, 64u * 1024, 256u * 1024, 1024u * 1024, 4096u * 1024})
    std::printf("  %5lu KiB: %8.3f MiB/s\n", size / 1024, TickRateThroughput(size, 2.0));
  std::printf("one tick, nothing waiting:     %8.1f us (median of 2000)\n", TickCost(0, 2000));
  std::printf("one tick, 256 KiB waiting:     %8.1f us (median of 200)\n", TickCost(256 * 1024, 200));
  const InputCost input = SendLineCost(20480, 512, 50);
  std::printf("20,480 SendLine of 512 bytes, child not reading: %8.3f s (%.1f us per call)\n", input.sendSeconds,
              input.sendSeconds * 1e6 / 20480);
  std::printf("one tick, 10 MiB queued for input:             %8.1f us (median of 50)\n", input.tickMicros);
  return 0;
}
