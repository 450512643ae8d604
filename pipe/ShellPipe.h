// ShellPipe: runs one console program at a time as a hidden child, its
// standard input on one anonymous pipe and its standard output and error
// sharing another, polled by a timer on the creating thread (no thread of its
// own). Each tick reads what is waiting, writes queued input, notices the
// child's end and tells the host through ShellPipeEvents. docs/console-pipe.md
// has the tick, re-entrancy, errors, the job and the figures in full.
//
// Threading: create, use and destroy it on the thread whose message loop
// drives it. Handlers run inside the member or tick that raises them and may
// call any member, the destructor included (the tick then stops at once).
// A tick never nests in another; a tick missed meanwhile comes as soon as
// the running one has ended.
//
// The pass: inside a tick the thread's pending messages are handled one by
// one, the host's FilterMessage first, stopping short of what would start a
// system modal loop and of WM_QUIT (a loop inside a tick would stop reading,
// and a child on a full pipe would block), and of what came after the pass
// began (that waits for the loop). No pass while MayPumpPending says
// no or the thread is in a menu or a move/size loop.
//
// Errors: a failed system call of the interrupt, read or write path raises
// Error; left uncancelled it throws ShellPipeError. No exception leaves a
// tick into the message loop: it is kept (LastTickError) and passed to
// TickError.
//
// Saved property: PollInterval, under "PollInterval" with the default 250,
// read from the PropertyBag a host hands the constructor (or ReadProperties)
// and written by WriteProperties when the host saves its design.
//
// The child runs in a job of its own (kill-on-close): FinishChild, a later
// Run, or the host's end take everything it started with it. It inherits only
// its pipe ends and the output handle given, and starts without the system's
// error boxes, so a crash ends it with the exception's code.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "pipe/PropertyBag.h"

struct tagMSG;  // MSG of <windows.h>

namespace tolvane {

// The run-time error of the control: Number is a system error code (or one
// of the control's own numbers), Source names the call site.
class ShellPipeError : public std::runtime_error {
 public:
  ShellPipeError(int32_t Number, std::string Source, std::string Description);

  int32_t Number;
  std::string Source;
  std::string Description;
};

// The host's handlers. All have empty defaults.
class ShellPipeEvents {
 public:
  virtual ~ShellPipeEvents() = default;

  // Output was added to the read buffer; CharsTotal is its Length() now.
  virtual void DataArrival(int32_t /*CharsTotal*/) {}
  // A read met the end of the output: EOFType 0 (a read of no bytes) or
  // 109 (broken pipe: empty, and no write end open any more).
  virtual void Eof(int32_t /*EOFType*/) {}
  // A system call of the interrupt, read or write path failed. Set
  // CancelDisplay to end the operation quietly instead of failing.
  virtual void Error(int32_t /*Number*/, const std::string& /*Source*/, bool& /*CancelDisplay*/) {}
  // The first tick that found the child ended, after that tick's last read.
  virtual void ChildFinished() {}
  // An exception left a timer tick. Called after the tick has ended;
  // whatever this handler throws is swallowed.
  virtual void TickError(std::exception_ptr /*Error*/) {}
  // Each message of a tick's pass over pending messages, before it is
  // translated and dispatched: true when the host has handled it (as its
  // own message loop would, e.g. a window's PreTranslateMessage), so that
  // it is not dispatched.
  virtual bool FilterMessage(tagMSG& /*Msg*/) { return false; }
  // Asked before each pass over pending messages: false while the host runs
  // a modal loop of its own (a message box, a dialog), which reads its input
  // itself; the tick then makes no pass.
  virtual bool MayPumpPending() { return true; }
};

struct LaunchedChild;  // ChildLaunch.h

class ShellPipe {
 public:
  // Start results of Run.
  static constexpr int32_t RunStarted = 0;
  static constexpr int32_t RunNoPipes = static_cast<int32_t>(0x80042B00u);
  static constexpr int32_t RunNoProcess = static_cast<int32_t>(0x80042B01u);
  // Error number of an out-of-range PollInterval.
  static constexpr int32_t ErrPollIntervalRange = static_cast<int32_t>(0x80042B02u);
  // Error number of output that the read buffer has no room for (it then
  // waits in the pipe until the host takes output).
  static constexpr int32_t ErrReadBufferFull = static_cast<int32_t>(0x80042B03u);
  // FinishChild's result when the child's exit code cannot be read (the
  // system's error in ChildEnd::ReadError). A job takes it as no success.
  static constexpr int32_t ExitCodeUnread = static_cast<int32_t>(0x80042B04u);
  // FinishChild's result for a child that had not ended KillWaitMs after
  // its termination: its handles were let go of while it still ran.
  static constexpr int32_t ChildNotEnded = static_cast<int32_t>(0x80042B05u);

  // The idle period between ticks; the system honours no timer below 10 ms.
  static constexpr int32_t DefaultPollInterval = 250;
  static constexpr int32_t MinPollInterval = 10;
  static constexpr int32_t MaxPollInterval = 65535;
  // The saved property's name in a PropertyBag.
  static constexpr char PollIntervalKey[] = "PollInterval";
  // The period after a tick that read output (when below PollInterval). One
  // read per 250 ms held the visible log at 1.2 MiB/s while its box takes
  // 3 MiB/s. A tick that took a full pipe is followed at once by another,
  // for a short while (docs/console-pipe.md: ticks at once while the tool
  // floods).
  static constexpr int32_t FlowingPollInterval = 10;
  static constexpr int32_t DefaultWaitMs = 500;
  static constexpr int32_t DefaultKillReturnCode = 666;
  // How long FinishChild waits for a child it has terminated. A terminated
  // process ends within a millisecond (0.2 ms under Wine); one that does not
  // (held in the kernel by a driver) must not freeze the host for good.
  static constexpr int32_t KillWaitMs = 1000;
  // FinishChild's result when no child's handles are held.
  static constexpr int32_t NothingHeld = -1;
  // EOFType values.
  static constexpr int32_t EofNoBytes = 0;
  static constexpr int32_t EofBrokenPipe = 109;
  // The output pipe's size, and the most one read takes: 384 KiB goes into
  // the visible log in about a quarter second, so a click waits under half a
  // second (1 MiB froze the window 1-1.6 s, bench_log). The system's 4 KiB
  // would cap output near 16 KiB/s.
  static constexpr int32_t OutputPipeSize = 384 * 1024;
  // How long an ended child's leftovers (a grandchild holding the pipe) are
  // still read before they end with its job: enough for one full pipe, and
  // a flooding grandchild cannot keep the run open.
  static constexpr int32_t TreeGraceMs = 1000;

  // How Run starts a child besides its command line.
  struct RunOptions {
    std::string CurrentDir;  // UTF-8; empty: the host's current directory
    // A HANDLE open for writing (a file), the child's standard output in
    // place of the pipe (no shell redirection: the exit code stays the
    // child's); the caller keeps it and may close it once Run has returned.
    // Null: standard output shares the pipe with standard error.
    void* StdOutput = nullptr;
  };

  // What FinishChild found of the child it let go of.
  struct ChildEnd {
    bool Held = false;          // a child's handles were held
    bool CodeRead = false;      // its exit code could be read
    int32_t ExitCode = 0;       // when CodeRead
    uint32_t ReadError = 0;     // when Held && !CodeRead: GetExitCodeProcess's error, or WAIT_TIMEOUT
    bool StillRunning = false;  // terminated, it had not ended after KillWaitMs (ReadError WAIT_TIMEOUT)
  };

  // Events may be null (no handler). Properties, when given, are read as
  // ReadProperties reads them (the bag is not kept). Throws std::system_error
  // when the timer window cannot be created, and ShellPipeError
  // ErrPollIntervalRange for a saved PollInterval out of range.
  explicit ShellPipe(ShellPipeEvents* Events, const PropertyBag* Properties = nullptr);
  // FinishChild() with its defaults, every handle closed, no event.
  ~ShellPipe();

  ShellPipe(const ShellPipe&) = delete;
  ShellPipe& operator=(const ShellPipe&) = delete;

  // Whether a tick is running now (its events and its pass run inside it):
  // a host opens no box of its own then.
  bool Ticking() const;

  // MinPollInterval..MaxPollInterval; otherwise throws ShellPipeError
  // ErrPollIntervalRange and keeps the interval.
  int32_t PollInterval() const;
  void PollInterval(int32_t PollMs);
  // The saved properties: PollInterval from PollIntervalKey (the default
  // when none was saved; out of range, it throws as PollInterval does and
  // keeps the interval), and back into the bag (250 is not stored).
  void ReadProperties(const PropertyBag& Properties);
  void WriteProperties(PropertyBag& Properties) const;

  // Characters in the read buffer (at most SmartBuffer::MaxLength).
  int32_t Length() const;
  // Whether a whole line (a CR) waits in the read buffer.
  bool HasLine() const;
  // Whether the child still runs; reading it notices the child's end.
  bool Active();
  // Closes the child's standard input (it reads end of file).
  void ClosePipe();
  // Ends the child if need be (waits WaitMs, -1 = without limit, then
  // terminates its job with KillReturnCode and waits at most KillWaitMs),
  // empties both buffers, closes every handle and returns the exit code;
  // NothingHeld when no child is held, ExitCodeUnread when its exit code
  // cannot be read, ChildNotEnded when it did not end after termination.
  int32_t FinishChild(int32_t WaitMs = DefaultWaitMs, int32_t KillReturnCode = DefaultKillReturnCode);
  // The same, telling an unreadable exit code apart from any code a child
  // may end with.
  ChildEnd FinishChildEnd(int32_t WaitMs = DefaultWaitMs, int32_t KillReturnCode = DefaultKillReturnCode);
  // The process id of the child held, 0 when none.
  uint32_t ChildProcessId() const;
  // Takes output from the read buffer: everything with a negative MaxLen
  // (the buffer is then flushed), nothing with 0, else at most MaxLen
  // characters from the front.
  std::string GetData(int32_t MaxLen = -1);
  // Takes the first CR-terminated line without its line end, or an empty
  // string while none waits (SmartBuffer::GetLine).
  std::string GetLine();
  // Sends CTRL_BREAK_EVENT (Break) or CTRL_C_EVENT to every process on the
  // host's console, the host included, whether a child runs or not. It
  // reaches the child only when the host has a console of its own, which
  // the child then shares; a window has none (its child gets a console of
  // its own), and there, as under Wine, the call fails through Error:
  // source "ShellPipe.Interrupt", thrown as "ShellPipe.Interrupt error".
  void Interrupt(bool Break = false);
  // Starts CommandLine (UTF-8, at most 32,766 UTF-16 characters: a longer
  // line is refused, not cut) in CurrentDir (UTF-8; empty: the host's
  // current directory) and returns RunStarted, RunNoPipes or RunNoProcess
  // (also for a CurrentDir that does not exist); raises no event. A failed
  // Run leaves the child held as it was; a successful one ends it with its
  // job first (no event for it any more). Text left in the buffers stays in
  // front of the new child's.
  int32_t Run(const std::string& CommandLine, const std::string& CurrentDir = std::string());
  int32_t Run(const std::string& CommandLine, const RunOptions& Options);
  // The system's error code that made the last Run fail; 0 after a success.
  uint32_t LastRunError() const;

  // A child started by Launch and held by no pipe yet. Dropped, it ends with
  // everything it started (its job closes).
  class Launched {
   public:
    Launched();
    ~Launched();
    Launched(Launched&&) noexcept;
    Launched& operator=(Launched&&) noexcept;
    // RunStarted, RunNoPipes or RunNoProcess.
    int32_t Result() const { return result_; }
    // The system's reason for a start that failed.
    uint32_t Error() const;
    // The child's process id while no pipe has taken it, else 0.
    uint32_t ProcessId() const;

   private:
    friend class ShellPipe;
    std::unique_ptr<LaunchedChild> child_;
    int32_t result_ = RunNoProcess;
  };
  // Starts CommandLine as Run does, on any thread, for a pipe to take in
  // later. Process creation costs Wine about 28 ms, most of it waiting for
  // the new process to come up, so a host that starts several children
  // starts them on threads of their own and keeps its window answering.
  static Launched Launch(const std::string& CommandLine, const RunOptions& Options);
  // Run with a child that Launch started: takes it in and returns RunStarted,
  // or Launch's failure with LastRunError set (nothing held changes then).
  int32_t Run(Launched Child);
  // Queue input for the child; each tick (and this call) writes what the
  // non-blocking pipe takes, so no write ever waits for the child.
  void SendData(const std::string& Data);
  void SendLine(const std::string& Line, bool UseLFs = true);
  // Bytes queued for the child that the pipe has not taken yet (a child
  // that does not read keeps them waiting); 0 once its input is closed.
  int32_t InputWaiting() const;

  // The exception that last left a timer tick, or null.
  std::exception_ptr LastTickError() const;

  // A tick now, as the timer's would be (a host that learnt of its child's
  // end by other means need not wait for the next poll). Nothing inside a
  // tick of this pipe.
  void PollNow();

  struct State;

 private:
  std::shared_ptr<State> s_;
  friend class ShellPipeTestAccess;
};

}  // namespace tolvane
