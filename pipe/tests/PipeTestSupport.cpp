#include "pipe/tests/PipeTestSupport.h"

#include "base/Base.h"
#include "pipe/test_child/HandleProbe.h"
#include "pipe/test_child/Pattern.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace tolvane {

std::string ProgramDir() { return ModuleDirectory(); }

std::string Child(const std::string& Args) {
  // The path is quoted so that a space in the directory does not split it; Args goes in as it is,
  // so the caller quotes where needed.
  return "\"" + ProgramDir() + "\\pipe_test_child.exe\"" + (Args.empty() ? "" : " " + Args);
}

ShellPipe::RunOptions InDir(const std::string& Dir) {
  ShellPipe::RunOptions options;
  options.CurrentDir = Dir;
  return options;
}

bool PumpUntil(const std::function<bool()>& Done, DWORD TimeoutMs, int* Quits) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        if (Quits) ++*Quits;
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // Tested after the queue is drained and before the time check, so Done runs at least once even
    // with a timeout of 0.
    if (Done()) return true;
    if (GetTickCount() - start >= TimeoutMs) return false;
    // Wakes for a new message or after 5 ms, so a condition that no message announces is still
    // noticed.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

void PumpFor(DWORD Ms) {
  const DWORD start = GetTickCount();
  // The extra second lets the lambda, not the timeout, end the wait.
  PumpUntil([&] { return GetTickCount() - start >= Ms; }, Ms + 1000);
}

int CountHandles() {
  int n = 0;
  ForEachHandle([&](uintptr_t, DWORD) { ++n; });
  return n;
}

std::string PatternBytes(uint64_t Start, uint64_t Count) {
  std::string s(static_cast<size_t>(Count), '\0');
  // The child counts positions over both streams: after "out:10 err:5" the stderr bytes are
  // PatternBytes(10, 5).
  for (uint64_t i = 0; i < Count; ++i) s[static_cast<size_t>(i)] = PatternByte(Start + i);
  return s;
}

WatchedProcess::WatchedProcess(DWORD ProcessId) { reset(ProcessId); }
WatchedProcess::~WatchedProcess() { reset(); }

namespace {
// Ends Process unless it has ended already.
void EndIfRunning(const UniqueHandle& Process) {
  if (Process && WaitForSingleObject(Process.get(), 0) != WAIT_OBJECT_0) TerminateProcess(Process.get(), 1);
}
}  // namespace

void WatchedProcess::reset(DWORD ProcessId) {
  // Must come before the handle is let go, since ending the process needs it.
  EndIfRunning(handle_);
  handle_.reset();
  if (ProcessId != 0)
    handle_.reset(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, ProcessId));
}

PlainProcess::PlainProcess(const std::string& CommandLine) {
  SECURITY_ATTRIBUTES sa{};
  sa.nLength = sizeof(sa);
  sa.bInheritHandle = TRUE;
  UniqueHandle write;
  if (!CreatePipe(read_.put(), write.put(), &sa, 0)) return;
  // Both ends were created inheritable; the child should get only the write end.
  SetHandleInformation(read_.get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  si.hStdOutput = si.hStdError = write.get();
  // CreateProcessW may write into the command line, so it needs a modifiable buffer.
  std::wstring commandLine = Widen(CommandLine);
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    process_.reset(pi.hProcess);
    CloseHandle(pi.hThread);
  }
}

PlainProcess::~PlainProcess() { EndIfRunning(process_); }

// Reads what waits in the pipe now; false once the output has ended.
bool PlainProcess::ReadWaiting() {
  DWORD waiting = 0;
  // Peeking first keeps ReadFile from blocking on an empty pipe; the peek fails once the writers
  // are gone and nothing is left.
  if (!PeekNamedPipe(read_.get(), nullptr, 0, nullptr, &waiting, nullptr)) return false;
  if (waiting == 0) return true;
  std::string chunk(waiting, '\0');
  DWORD got = 0;
  if (!ReadFile(read_.get(), &chunk[0], waiting, &got, nullptr)) return false;
  output_.append(chunk, 0, got);
  return true;
}

std::string PlainProcess::ReadUntil(const std::string& Key, DWORD TimeoutMs) {
  const DWORD start = GetTickCount();
  while (!HasValue(output_, Key) && GetTickCount() - start < TimeoutMs && ReadWaiting()) Sleep(5);
  return output_;
}

bool PlainProcess::WaitEnded(DWORD TimeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    // The result is ignored because output can end before the process does, as after "closeout".
    ReadWaiting();
    if (WaitForSingleObject(process_.get(), 5) == WAIT_OBJECT_0) return true;
    if (GetTickCount() - start >= TimeoutMs) return false;
  }
}

bool HasValue(const std::string& Output, const std::string& Key) {
  const size_t at = Output.find(Key + "=");
  // Without the line end, a half-read "pid=12" of "pid=1234" would pass as the whole number.
  return at != std::string::npos && Output.find('\n', at) != std::string::npos;
}

DWORD ValueAfter(const std::string& Output, const std::string& Key) {
  const size_t at = Output.find(Key + "=");
  if (at == std::string::npos) return 0;
  return static_cast<DWORD>(std::strtoul(Output.c_str() + at + Key.size() + 1, nullptr, 10));
}

std::string Describe(const std::vector<PipeEvent>& Events) {
  std::ostringstream out;
  // Indexed by PipeEvent::Kind, so the order must match that enum.
  static const char* names[] = {"Data", "Eof", "Error", "Finished", "TickError"};
  for (const PipeEvent& e : Events) {
    out << names[e.kind];
    if (e.kind != PipeEvent::Finished) out << "(" << e.value << (e.source.empty() ? "" : " " + e.source) << ")";
    out << " ";
  }
  return out.str();
}

void Recorder::DataArrival(int32_t CharsTotal) {
  // Lives until the handler returns, so an event raised inside GetData or a hook shows as depth 2.
  Nest nest(*this);
  events.push_back({PipeEvent::Data, CharsTotal, {}});
  if (takeAll && pipe) received += pipe->GetData();
  if (onData) onData(CharsTotal);
}

void Recorder::Eof(int32_t EOFType) {
  Nest nest(*this);
  events.push_back({PipeEvent::Eof, EOFType, {}});
}

void Recorder::Error(int32_t Number, const std::string& Source, bool& CancelDisplay) {
  Nest nest(*this);
  events.push_back({PipeEvent::Error, Number, Source});
  // Set before the hook, which gets the flag by reference and can overrule it.
  CancelDisplay = cancelErrors;
  if (onError) onError(Number, Source, CancelDisplay);
}

void Recorder::ChildFinished() {
  Nest nest(*this);
  events.push_back({PipeEvent::Finished, 0, {}});
  if (takeAll && pipe) received += pipe->GetData();
  if (onFinished) onFinished();
}

void Recorder::TickError(std::exception_ptr Error) {
  std::string source;
  int32_t number = 0;
  try {
    // Rethrowing is how the type behind an exception_ptr is found; anything but a ShellPipeError
    // is logged as "other" with number 0.
    std::rethrow_exception(Error);
  } catch (const ShellPipeError& e) {
    source = e.Source;
    number = e.Number;
  } catch (...) {
    source = "other";
  }
  events.push_back({PipeEvent::TickError, number, source});
  lastTickError = Error;
}

int Recorder::Count(PipeEvent::Kind Kind) const {
  return static_cast<int>(
      std::count_if(events.begin(), events.end(), [&](const PipeEvent& e) { return e.kind == Kind; }));
}

}  // namespace tolvane
