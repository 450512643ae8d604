// ShellPipe: runs one console program at a time as a hidden child process,
// with its standard input on one anonymous pipe and its standard output and
// standard error sharing another. A timer on the creating thread polls the
// child: each tick reads what is waiting into the read buffer, writes queued
// input, notices the end of the child and tells the host through
// ShellPipeEvents. The control has no thread of its own; any thread that pumps
// messages (GetMessage/DispatchMessage, or a modal loop) drives it.
//
// Threading: construct, use and destroy a ShellPipe on one thread, the one
// whose message queue drives it. Event handlers run synchronously inside the
// member or tick that raises them and may call any member, including the
// destructor of the control (see "Re-entrancy").
//
// Timer and tick. The timer tmrCheck is a SetTimer timer of a message-only
// window owned by the control. One tick:
//   1. reads Active();
//   2. while the child runs: ReadData (one peek, at most one read, at most one
//      event), one pass over the thread's pending messages, WriteData;
//   3. once the child has ended: ReadData (the last read), one pass over
//      pending messages, then the timer is disabled and ChildFinished raised.
//      If that read left output in the pipe (more than one tick reads, or
//      more than the read buffer has room for), the tick ends after the pass
//      and the next tick reads on: ChildFinished follows the last byte.
// The pass takes the thread's pending messages one by one: each goes to the
// host's FilterMessage, then TranslateMessage/DispatchMessage for what the
// host did not take, until the queue is empty. So a host whose message loop
// filters messages first (a window's keyboard navigation: IsDialogMessage,
// accelerators) sees the same keys with or without a child streaming output.
// A message handled inside the pass runs inside the tick: if it ran a modal
// loop, the tick would wait for that loop to end, and nothing would be read
// meanwhile (the child blocks once its pipe is full). So the pass stops short
// of what starts one of the system's modal loops (a click in a window's frame:
// menu bar, caption, scroll bar; the system keys that open the menus; what
// opens a context menu) and of a WM_QUIT: that message stays first in the
// queue for the loop that dispatched the tick. Boxes a host opens itself are
// the host's to keep out of the pass (Ticking() tells it when it is inside a
// tick). There is no pass while the thread is in a menu's modal loop, or
// moving or sizing a window, or while the host's MayPumpPending says no (its
// own modal box or dialog is open): that loop reads the keyboard and mouse
// itself, and a pass would take its input away.
//
// Re-entrancy. A tick never begins while another tick of the same control is
// running (for instance from inside that tick's pass over pending messages,
// or from a modal loop in an event handler): such a timer message does not
// run a tick; instead the next tick comes as soon as the running one has
// ended and the thread is otherwise idle, and the interval applies again after
// it. So a handler slower than the interval delays polling without halving
// it, and input is still served between ticks. If a handler starts another child
// (Run) before the last tick of a child has raised ChildFinished, that tick
// neither disables the timer nor raises ChildFinished: the timer now belongs
// to the new child. If the control is destroyed by a handler, the tick (or
// SendData / SendLine / Interrupt) stops at once and raises nothing more.
//
// Errors. A failed system call in Interrupt, ReadData or WriteData raises
// Error(Number = the system error code, Source = the event source,
// CancelDisplay = false). If the handler leaves CancelDisplay false (or there
// is no handler), the operation fails with a ShellPipeError carrying the same
// number and the error source ("... error") and an empty Description.
// From SendData, SendLine and Interrupt the exception reaches the caller. No
// exception ever leaves a timer tick into the message loop: an exception that
// leaves a tick (a ShellPipeError, or anything thrown by a handler during the
// tick) is caught at the tick's boundary, kept as LastTickError() and passed to
// ShellPipeEvents::TickError; the rest of that tick does not run, and the
// timer keeps its state (so a failed last read is tried again next tick).
//
// Output past the read buffer's limit. The read buffer holds at most
// SmartBuffer::MaxLength characters. A tick reads only what still fits; when
// nothing fits it reads nothing, so the output stays in the pipe, and reports
// Error(ErrReadBufferFull, "ShellPipe.ReadData") like a failed read (the run-time
// error's source is "ShellPipe.ReadData error"). Once the host takes output,
// reading goes on where it stopped. Only a host that never takes output gets there.
//
// Child processes. Run takes the command line and the directory as UTF-8 and
// starts the child with CreateProcessW, so any name reaches it exactly. The
// child is created suspended, put in a job object of its own and then let
// run, so that every process it starts lands in the same job. The job ends
// its processes when its last handle closes (kill-on-close): FinishChild
// closes it, so whatever the child left running (a grandchild that outlived
// it) ends there, and a host that ends without teardown (ExitProcess, a
// crash, termination from outside) leaves nothing running. A process of the
// job that meets an unhandled exception ends at once with the exception's
// code as its exit code, and the child is started with an error mode without
// crash, critical-error and file-not-found boxes (SEM_FAILCRITICALERRORS |
// SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX; the host's own error mode
// carries it for the moment of creation, since a child inherits its
// creator's), so a crashing tool ends with its exit code and never waits on
// an invisible box. (Wine 8 passes no error mode to a child; there a crash
// goes to Wine's own debugger, which ends the child with the same code when
// its crash dialog is turned off.) When FinishChild has to terminate a child it ends the
// whole job with KillReturnCode. If the job cannot be used
// (AssignProcessToJobObject fails), only the child itself is ended.
//
// Inheritance. Handle inheritance is on, but limited to the child's pipe
// ends and the output handle the host gave (PROC_THREAD_ATTRIBUTE_HANDLE_LIST):
// no other inheritable handle of the host, from whatever part of it, reaches
// the child.
//
// Output into a file. Run can give the child's standard output a handle of
// the host's (RunOptions::StdOutput, a file opened for writing): the child
// gets an inheritable copy of it, made for the moment of creation, and its
// standard error stays on the pipe. No shell redirection is involved, so the
// program the command line names is the child, and its exit code is the
// child's own.
//
// The end of a child that left something running. The child's end is the
// end of its run: once the tick has found the child ended, output that is
// still coming (a grandchild that holds the pipe open and writes on) is read
// for TreeGraceMs; then the rest of the child's job is ended and what is left
// in the pipe is read, and ChildFinished follows. The exit code stays the
// child's own. Without a job the grandchild cannot be ended, and the output
// is read until it stops.
//
// Run while a child is held. A failed Run changes nothing of the child held
// (it is still polled and its events come as before). A successful Run ends
// the earlier child with its job (exit code DefaultKillReturnCode, without
// waiting) and lets go of every handle of it; no event comes for it any more.
// Text left in the buffers stays in front of the new child's.
//
// Pipes. The output pipe is created with OutputPipeSize bytes (the system's
// default, 4 KiB, would cap output near 16 KiB/s at the default interval).
// One tick reads at most OutputPipeSize bytes: what the pipe holds, and what a
// writer blocked on it has offered (the system counts that as waiting too),
// up to that size; the rest comes in later ticks. The size thus bounds what
// one tick hands the host: 384 KiB carries about 1.5 MiB/s at 250 ms
// (bench_console_pipe), and a tick's text goes into the window's visible log
// in about a quarter of a second, so the window answers a click within half a
// second; 1 MiB ticks froze it for 1-1.6 s (bench_log). The input pipe has the
// system's default size; the control's write end is non-blocking, so no
// write ever waits for the child. The room left in the input pipe cannot be
// asked for everywhere (Wine reports none, and refuses a non-blocking write
// that does not fit whole), so a write offers the front of the queue up to a
// bound: the pipe's size at first, halved after a write that was refused,
// doubled again (up to the pipe's size) after one that was taken whole. The
// count accepted leaves the queue; the rest is offered at the next tick. Only
// the offer is copied, so a tick and SendData cost what they offer, however
// long the queue. FinishChild gives the scratch memory of reads and writes back.
//
// PollInterval accepts MinPollInterval (10) to MaxPollInterval (65535) ms;
// other values fail with ShellPipeError ErrPollIntervalRange and leave the
// interval unchanged. A timer below 10 ms cannot be honoured by the system.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

struct tagMSG;  // MSG of <windows.h>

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
  // An exception left a timer tick (see "Errors" above). Called after the
  // tick has ended; whatever this handler throws is swallowed.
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

class ShellPipe {
 public:
  // Start results of Run.
  static constexpr int32_t RunStarted = 0;
  static constexpr int32_t RunNoPipes = static_cast<int32_t>(0x80042B00u);
  static constexpr int32_t RunNoProcess = static_cast<int32_t>(0x80042B01u);
  // Error number of an out-of-range PollInterval.
  static constexpr int32_t ErrPollIntervalRange = static_cast<int32_t>(0x80042B02u);
  // Error number of output that the read buffer has no room for.
  static constexpr int32_t ErrReadBufferFull = static_cast<int32_t>(0x80042B03u);

  static constexpr int32_t DefaultPollInterval = 250;
  static constexpr int32_t MinPollInterval = 10;
  static constexpr int32_t MaxPollInterval = 65535;
  static constexpr int32_t DefaultWaitMs = 500;
  static constexpr int32_t DefaultKillReturnCode = 666;
  // FinishChild's result when no child's handles are held.
  static constexpr int32_t NothingHeld = -1;
  // EOFType values.
  static constexpr int32_t EofNoBytes = 0;
  static constexpr int32_t EofBrokenPipe = 109;
  // Size asked for the output pipe, in bytes.
  static constexpr int32_t OutputPipeSize = 384 * 1024;
  // How long output of an ended child's leftovers is still read before they
  // are ended with its job: a second reads what a tool printed just before
  // its end (the pipe holds 384 KiB, which one tick reads), and is short
  // beside the 30 s that a flooding grandchild kept a job open for good.
  static constexpr int32_t TreeGraceMs = 1000;
  // FinishChild's result when the child's exit code cannot be read (the
  // system's error in ChildEnd::ReadError). A job takes it as no success.
  static constexpr int32_t ExitCodeUnread = static_cast<int32_t>(0x80042B04u);

  // How Run starts a child besides its command line.
  struct RunOptions {
    std::string CurrentDir;  // UTF-8; empty: the host's current directory
    // A HANDLE open for writing (a file), the child's standard output in
    // place of the pipe; the caller keeps it and may close it once Run has
    // returned. Null: standard output shares the pipe with standard error.
    void* StdOutput = nullptr;
  };

  // What FinishChild found of the child it let go of.
  struct ChildEnd {
    bool Held = false;      // a child's handles were held
    bool CodeRead = false;  // its exit code could be read
    int32_t ExitCode = 0;   // when CodeRead
    uint32_t ReadError = 0; // when Held && !CodeRead: GetExitCodeProcess's error
  };

  // Events may be null (no handler). SavedPollInterval is the host's saved
  // "PollInterval" property, if it has one; out of range it throws
  // ShellPipeError ErrPollIntervalRange. Must be called on the thread whose
  // message loop will drive the control; throws std::system_error when the
  // timer window cannot be created.
  explicit ShellPipe(ShellPipeEvents* Events, std::optional<int32_t> SavedPollInterval = std::nullopt);
  // Teardown: FinishChild() with its defaults (a running child gets 500 ms,
  // then its whole job is terminated with exit code 666), every handle closed.
  ~ShellPipe();

  ShellPipe(const ShellPipe&) = delete;
  ShellPipe& operator=(const ShellPipe&) = delete;

  // Whether a tick of the control is running now: its events, its pass over
  // pending messages and whatever they call run inside it, and nothing is
  // read until it has ended.
  bool Ticking() const;

  int32_t PollInterval() const;
  void PollInterval(int32_t PollMs);
  // The "PollInterval" property as the control would save it: nothing when
  // it is the default 250.
  std::optional<int32_t> PollIntervalToSave() const;

  int32_t Length() const;
  bool HasLine() const;
  // Whether the child still runs; reading it notices the child's end.
  bool Active();
  void ClosePipe();
  // Ends the child if need be (waits WaitMs, -1 = without limit, then
  // terminates its job with KillReturnCode), empties both buffers, closes
  // every handle and returns the exit code; NothingHeld when no child is held,
  // ExitCodeUnread when its exit code cannot be read.
  int32_t FinishChild(int32_t WaitMs = DefaultWaitMs, int32_t KillReturnCode = DefaultKillReturnCode);
  // The same, telling an unreadable exit code apart from any code a child
  // may end with.
  ChildEnd FinishChildEnd(int32_t WaitMs = DefaultWaitMs, int32_t KillReturnCode = DefaultKillReturnCode);
  // The process id of the child held, 0 when none.
  uint32_t ChildProcessId() const;
  std::string GetData(int32_t MaxLen = -1);
  std::string GetLine();
  void Interrupt(bool Break = false);
  // CommandLine and CurrentDir are UTF-8 (CurrentDir empty: the host's
  // current directory). Returns RunStarted, RunNoPipes or RunNoProcess (also
  // for a command line of more than 32,766 UTF-16 characters, which process
  // creation cannot take whole); raises no event.
  int32_t Run(const std::string& CommandLine, const std::string& CurrentDir = "");
  int32_t Run(const std::string& CommandLine, const RunOptions& Options);
  // The system's error code that made the last Run fail (process creation's
  // last error, ERROR_FILENAME_EXCED_RANGE for a line too long); 0 after a
  // successful Run.
  uint32_t LastRunError() const;
  void SendData(const std::string& Data);
  void SendLine(const std::string& Line, bool UseLFs = true);

  // The exception that last left a timer tick, or null.
  std::exception_ptr LastTickError() const;
  void ClearTickError();

  struct State;

 private:
  std::shared_ptr<State> s_;
  friend class ShellPipeTestAccess;
};
