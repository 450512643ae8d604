// Helpers of the console pipe tests: the test child's command line, a message
// pump that drives the control's timer, a handle count, and an event recorder.
#pragma once

#include "base/Base.h"
#include "pipe/ShellPipe.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolvane {

// Command line running the test child (next to the test program) with Args.
std::string Child(const std::string& Args);
// The directory holding the test program, without a trailing backslash.
std::string ProgramDir();

// Run's options for a child started in Dir (UTF-8; empty: the test's own).
ShellPipe::RunOptions InDir(const std::string& Dir);

// Pumps the thread's messages until Done() holds or TimeoutMs passes;
// returns whether Done() held. A WM_QUIT met is dropped, and counted in
// *Quits when Quits is given.
bool PumpUntil(const std::function<bool()>& Done, DWORD TimeoutMs = 10000, int* Quits = nullptr);
void PumpFor(DWORD Ms);

// Live handles of this process, found by probing handle values (the system's
// own count is not available under Wine).
int CountHandles();

// The expected bytes of "out:N" / "err:N" of one child, from position Start.
std::string PatternBytes(uint64_t Start, uint64_t Count);

// A process opened by id to watch it end. A test that fails before the
// process has ended must not leave it running, so it is ended on destruction.
class WatchedProcess {
 public:
  explicit WatchedProcess(DWORD ProcessId = 0);
  ~WatchedProcess();
  WatchedProcess(const WatchedProcess&) = delete;
  WatchedProcess& operator=(const WatchedProcess&) = delete;
  HANDLE get() const { return handle_.get(); }
  explicit operator bool() const { return static_cast<bool>(handle_); }
  void reset(DWORD ProcessId = 0);

 private:
  UniqueHandle handle_;
};
// A process started plainly by the test (CreateProcessW with every
// inheritable handle of the test inherited), its standard output and error on
// a pipe that the test reads. Ended on destruction if it still runs.
class PlainProcess {
 public:
  explicit PlainProcess(const std::string& CommandLine);
  ~PlainProcess();
  PlainProcess(const PlainProcess&) = delete;
  PlainProcess& operator=(const PlainProcess&) = delete;
  explicit operator bool() const { return static_cast<bool>(process_); }
  HANDLE process() const { return process_.get(); }
  // Reads until the output holds a whole line with Key= (or TimeoutMs
  // passes, or the output ends); returns all output read so far.
  std::string ReadUntil(const std::string& Key, DWORD TimeoutMs = 10000);
  // Waits for the process to end, reading its output meanwhile (a writer
  // to a full pipe would never end); returns whether it ended.
  bool WaitEnded(DWORD TimeoutMs);

 private:
  bool ReadWaiting();

  UniqueHandle process_;
  UniqueHandle read_;
  std::string output_;
};

// Whether Output holds a whole line with Key=.
bool HasValue(const std::string& Output, const std::string& Key);
// Parses "<Key>=<number>" out of a child's output; 0 when absent.
DWORD ValueAfter(const std::string& Output, const std::string& Key);

struct PipeEvent {
  enum Kind { Data, Eof, Error, Finished, TickError } kind;
  int32_t value = 0;
  std::string source;
  bool operator==(const PipeEvent& Other) const {
    return kind == Other.kind && value == Other.value && source == Other.source;
  }
};
std::string Describe(const std::vector<PipeEvent>& Events);

// Records every event; optional hooks run after recording. With TakeAll the
// recorder takes the output on every DataArrival and ChildFinished into
// Received, as the main window does.
class Recorder : public ShellPipeEvents {
 public:
  std::vector<PipeEvent> events;
  std::string received;
  ShellPipe* pipe = nullptr;
  bool takeAll = false;
  bool cancelErrors = true;
  int depth = 0;     // handler nesting right now
  int maxDepth = 0;  // deepest nesting seen
  std::function<void(int32_t)> onData;
  std::function<void(int32_t, const std::string&, bool&)> onError;
  std::function<void()> onFinished;
  std::function<bool(MSG&)> onFilter;
  std::function<bool()> onMayPump;

  void DataArrival(int32_t CharsTotal) override;
  void Eof(int32_t EOFType) override;
  void Error(int32_t Number, const std::string& Source, bool& CancelDisplay) override;
  void ChildFinished() override;
  void TickError(std::exception_ptr Error) override;
  bool FilterMessage(MSG& Msg) override { return onFilter && onFilter(Msg); }
  bool MayPumpPending() override { return !onMayPump || onMayPump(); }

  int Count(PipeEvent::Kind Kind) const;
  bool Finished() const { return Count(PipeEvent::Finished) > 0; }
  std::exception_ptr lastTickError;

 private:
  struct Nest {
    Recorder& r;
    explicit Nest(Recorder& R) : r(R) { r.maxDepth = std::max(r.maxDepth, ++r.depth); }
    ~Nest() { --r.depth; }
  };
};

}  // namespace tolvane
