#include "pipe/ShellPipe.h"

#include "base/Base.h"
#include "pipe/ChildLaunch.h"
#include "pipe/ShellPipeTestAccess.h"
#include "pipe/text_buffer/SmartBuffer.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <new>
#include <system_error>
#include <utility>

namespace tolvane {

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr char kTimerClass[] = "TolvaneShellPipeTimer";
constexpr char kPollIntervalSource[] = "ShellPipe.PollInterval";
// Names the range the check accepts (0-9 were refused under a text saying 0-65535).
constexpr char kPollIntervalDescription[] = "PollInterval outside valid range 10-65535";
static_assert(ShellPipe::MinPollInterval == 10 && ShellPipe::MaxPollInterval == 65535,
              "kPollIntervalDescription names the range");
// The longest command line process creation takes, without the final null.
constexpr std::size_t kMaxCommandLine = 32766;
// Offer for a write when the input pipe's size cannot be learnt.
constexpr DWORD kDefaultInputOffer = 4096;
// How long ticks follow one another at once while the tool floods the pipe
// (ReadOnAtOnce): the window's own work (its log's box) then gets its turn.
constexpr ULONGLONG kFloodChainMs = 30;

LRESULT CALLBACK TimerWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);

// Input whose default handling runs a modal loop of the system's: a click in
// a window's frame (the menu bar, the caption's move, the close and minimise
// buttons' tracking, a scroll bar's thumb), the system keys (Alt and F10 open
// the menus), and what opens a context menu (the name fields' Cut/Copy/Paste
// menu). Dispatched inside a tick, such a loop would hold the tick, and no
// output would be read until it ended.
bool StartsModalLoop(const MSG& Msg) {
  switch (Msg.message) {
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_SYSCOMMAND:
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU:
      return true;
    case WM_KEYDOWN:
    case WM_KEYUP:
      return Msg.wParam == VK_APPS;
    default:
      return false;
  }
}

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&TimerWindowProc), &module);
  return module;
}

bool RegisterTimerClass() {
  static const bool registered = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &TimerWindowProc;
    wc.hInstance = ThisModule();
    wc.lpszClassName = kTimerClass;
    return RegisterClassExA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

void CheckPollInterval(int32_t PollMs) {
  if (PollMs < ShellPipe::MinPollInterval || PollMs > ShellPipe::MaxPollInterval)
    throw ShellPipeError(ShellPipe::ErrPollIntervalRange, kPollIntervalSource, kPollIntervalDescription);
}

std::string WhatText(int32_t Number, const std::string& Source, const std::string& Description) {
  if (!Description.empty()) return Description;
  char hex[16];
  wsprintfA(hex, "%lX", static_cast<unsigned long>(static_cast<uint32_t>(Number)));
  return "ShellPipe error " + std::string(hex) + " in " + Source;
}

}  // namespace

ShellPipeError::ShellPipeError(int32_t Number_, std::string Source_, std::string Description_)
    : std::runtime_error(WhatText(Number_, Source_, Description_)),
      Number(Number_),
      Source(std::move(Source_)),
      Description(std::move(Description_)) {}

struct ShellPipe::State : std::enable_shared_from_this<ShellPipe::State> {
  ShellPipeEvents* events = nullptr;

  // The child held: its process, thread and job, and the control's pipe ends.
  UniqueHandle process;
  UniqueHandle thread;
  UniqueHandle job;
  UniqueHandle stdinWrite;
  UniqueHandle stdoutRead;
  bool childClosed = true;
  bool childActive = false;
  bool stdinOpen = false;
  DWORD childId = 0;
  DWORD lastRunError = 0;
  // When a tick first found the child ended (0: not yet), and whether what
  // it left running has been ended with its job since.
  ULONGLONG endSeenAt = 0;
  bool treeEnded = false;
  // Counts successful starts, so a tick can tell that a handler started another child.
  uint64_t generation = 0;

  std::unique_ptr<SmartBuffer> readBuffer;
  std::unique_ptr<SmartBuffer> writeBuffer;

  UniqueWindow window;
  bool timerEnabled = false;
  int32_t interval = DefaultPollInterval;
  UINT armedMs = 0;       // the period the timer runs with now
  bool flowing = false;   // the last tick read output
  bool pipeFull = false;  // and took a full pipe: the tool was, or was about to be, held up

  bool ticking = false;
  bool tickMissed = false;  // a timer message met while a tick was running
  bool destroyed = false;
  std::exception_ptr lastTickError;

  // Bytes offered to the next write, and its upper bound (the input pipe's size).
  DWORD inputOffer = kDefaultInputOffer;
  DWORD inputOfferMax = kDefaultInputOffer;

  std::string readChunk;
  std::string writeChunk;
  // The most ReadBuffer may hold; output beyond it stays in the pipe.
  int32_t readLimit = SmartBuffer::MaxLength;

  SmartBuffer& ReadBuffer() {
    if (!readBuffer) readBuffer = std::make_unique<SmartBuffer>();
    return *readBuffer;
  }
  SmartBuffer& WriteBuffer() {
    if (!writeBuffer) writeBuffer = std::make_unique<SmartBuffer>();
    return *writeBuffer;
  }

  void SetTimerEnabled(bool Enabled) {
    timerEnabled = Enabled;
    flowing = false;
    armedMs = 0;
    if (!window.get()) return;
    if (Enabled)
      Arm(static_cast<UINT>(interval));
    else
      KillTimer(window.get(), kTimerId);
  }

  void Arm(UINT PeriodMs) {
    if (PeriodMs == armedMs || !window.get()) return;
    SetTimer(window.get(), kTimerId, PeriodMs, nullptr);
    armedMs = PeriodMs;
  }

  // While output flows the next tick comes as soon as the thread is idle
  // again; a tick that found nothing goes back to the interval.
  UINT Period() const { return static_cast<UINT>(flowing ? std::min(interval, FlowingPollInterval) : interval); }

  void SetInterval(int32_t PollMs) {
    CheckPollInterval(PollMs);
    interval = PollMs;
    if (timerEnabled) Arm(Period());
  }

  bool Active() {
    if (!childActive) return false;
    if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) {
      childActive = false;
      return false;
    }
    return true;
  }

  void ClosePipe() {
    if (!stdinOpen) return;
    stdinWrite.reset();
    stdinOpen = false;
  }

  ChildEnd FinishChild(int32_t WaitMs, int32_t KillReturnCode) {
    ChildEnd end;
    if (childClosed) return end;
    end.Held = true;
    if (childActive) {
      if (WaitForSingleObject(process.get(), static_cast<DWORD>(WaitMs)) != WAIT_OBJECT_0) {
        EndChild(KillReturnCode);
        end.StillRunning = WaitForSingleObject(process.get(), static_cast<DWORD>(KillWaitMs)) != WAIT_OBJECT_0;
      }
      childActive = false;
      SetTimerEnabled(false);
    }
    ReadBuffer().Flush();
    WriteBuffer().Flush();
    // The scratch copies are as large as the largest read and write
    // offered; a finished child keeps none of them.
    std::string().swap(readChunk);
    std::string().swap(writeChunk);
    DWORD exitCode = 0;
    // An unreadable code is no code: taking it as 0 would make a success
    // (and let a Decompile's output replace its text file). A child still
    // running has none yet (its "code" would be STILL_ACTIVE).
    end.CodeRead = !end.StillRunning && GetExitCodeProcess(process.get(), &exitCode) != FALSE;
    if (end.CodeRead)
      end.ExitCode = static_cast<int32_t>(exitCode);
    else
      end.ReadError = end.StillRunning ? WAIT_TIMEOUT : GetLastError();
    ReleaseChild();
    return end;
  }

  // Ends the child held (its whole job) with the default kill code and lets
  // go of it, without waiting and without an event: a later Run replaces it.
  void EndHeldChild() {
    if (childClosed) return;
    EndChild(DefaultKillReturnCode);
    ReleaseChild();
  }

  // Ends the child and its tree with Code (ChildLaunch.h).
  void EndChild(int32_t Code) { EndProcessTree(job.get(), process.get(), static_cast<UINT>(Code)); }

  // Lets go of everything held of the child. Kill-on-close: whatever the
  // child left running in its job ends here.
  void ReleaseChild() {
    stdoutRead.reset();
    stdinWrite.reset();
    thread.reset();
    process.reset();
    job.reset();
    childActive = false;
    stdinOpen = false;
    childClosed = true;
    childId = 0;
  }

  // The child has ended; what it left running in its job (and holding the
  // pipe) ends now. The child's own exit code is not touched.
  void EndTree() {
    treeEnded = true;
    if (job) TerminateJobObject(job.get(), static_cast<UINT>(DefaultKillReturnCode));
  }

  int32_t Run(const std::string& CommandLine, const RunOptions& Options) {
    LaunchedChild child;
    const int32_t result = Launch(CommandLine, Options, child);
    return Adopt(result, child);
  }

  // Starts CommandLine into Child, on any thread: nothing of the pipe is touched.
  static int32_t Launch(const std::string& CommandLine, const RunOptions& Options, LaunchedChild& Child) {
    std::wstring commandLine = Widen(CommandLine);
    const std::wstring currentDir = Widen(Options.CurrentDir);
    // Process creation takes at most 32,767 characters with the final
    // null; Wine cuts a longer line short instead of refusing it, which
    // would run another command than the one asked for.
    if (commandLine.size() > kMaxCommandLine) {
      Child.Error = ERROR_FILENAME_EXCED_RANGE;
      return RunNoProcess;
    }
    const int32_t result = LaunchChild(commandLine, currentDir, static_cast<HANDLE>(Options.StdOutput), Child);
    // Learnt here, on the launching thread: a batch starts its children on
    // threads of the pool, and each call the window's thread makes waits on
    // the wineserver, busy with every process of the prefix.
    DWORD outSize = 0, inSize = 0;
    if (result == RunStarted && GetNamedPipeInfo(Child.StdinWrite.get(), nullptr, &outSize, &inSize, nullptr))
      Child.InputSize = inSize;
    return result;
  }

  // Takes in a child Launch started, or leaves in lastRunError the system's
  // reason for its failure. Nothing of the child held so far is touched
  // before the new one runs: a failed start leaves it as it was.
  int32_t Adopt(int32_t Result, LaunchedChild& Child) {
    if (Result != RunStarted) {
      lastRunError = Child.Error;
      return Result;
    }
    lastRunError = 0;

    // An earlier child still held would run on with broken pipes and no
    // one to end it: it is ended with its job.
    EndHeldChild();
    stdoutRead = std::move(Child.StdoutRead);
    stdinWrite = std::move(Child.StdinWrite);
    process = std::move(Child.Process);
    thread = std::move(Child.Thread);
    job = std::move(Child.Job);
    childId = Child.Id;
    endSeenAt = 0;
    treeEnded = false;

    inputOfferMax = Child.InputSize > 0 ? Child.InputSize : kDefaultInputOffer;
    inputOffer = inputOfferMax;

    childActive = true;
    childClosed = false;
    stdinOpen = true;
    ++generation;
    SetTimerEnabled(true);
    return RunStarted;
  }

  void RaiseError(DWORD Number, const char* EventSource, const char* ErrorSource) {
    bool cancel = false;
    const auto number = static_cast<int32_t>(Number);
    if (!destroyed && events) events->Error(number, EventSource, cancel);
    if (!cancel) throw ShellPipeError(number, ErrorSource, std::string());
  }

  void Interrupt(bool Break) {
    if (!GenerateConsoleCtrlEvent(Break ? CTRL_BREAK_EVENT : CTRL_C_EVENT, 0))
      RaiseError(GetLastError(), "ShellPipe.Interrupt", "ShellPipe.Interrupt error");
  }

  void RaiseEof(int32_t Type) {
    if (!destroyed && events) events->Eof(Type);
  }

  // Returns whether output was left in the pipe on purpose (more than a
  // tick takes, or more than the read buffer has room for), so the end of
  // the child is not reported before it has been read.
  bool ReadData() {
    DWORD waiting = 0;
    if (!PeekNamedPipe(stdoutRead.get(), nullptr, 0, nullptr, &waiting, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_HANDLE) return false;
      if (error == ERROR_BROKEN_PIPE) {
        RaiseEof(EofBrokenPipe);
        return false;
      }
      RaiseError(error, "ShellPipe.ReadData.PeekNamedPipe", "ShellPipe.ReadData.PeeknamedPipe error");
      return false;
    }
    if (waiting < 1) return false;
    SmartBuffer& buffer = ReadBuffer();
    const int32_t room = std::max(readLimit - buffer.Length(), 0);
    if (room < 1) {
      RaiseError(static_cast<DWORD>(ErrReadBufferFull), "ShellPipe.ReadData", "ShellPipe.ReadData error");
      return true;
    }
    // The count includes what a writer blocked on the pipe has offered
    // (one 64 MiB write showed as 64 MiB waiting), so it is capped.
    const DWORD wanted = std::min({waiting, static_cast<DWORD>(OutputPipeSize), static_cast<DWORD>(room)});
    readChunk.resize(wanted);
    DWORD got = 0;
    if (!ReadFile(stdoutRead.get(), &readChunk[0], wanted, &got, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_BROKEN_PIPE)
        RaiseEof(EofBrokenPipe);
      else
        RaiseError(error, "ShellPipe.ReadData.ReadFile", "ShellPipe.ReadData.ReadFile error");
      return false;
    }
    if (got == 0) {
      RaiseEof(EofNoBytes);
      return false;
    }
    readChunk.resize(got);
    buffer.Append(readChunk);
    flowing = true;
    pipeFull = got >= static_cast<DWORD>(OutputPipeSize);
    if (!destroyed && events) events->DataArrival(buffer.Length());
    return got < waiting;
  }

  void WriteData() {
    SmartBuffer& queue = WriteBuffer();
    if (!stdinOpen) {
      queue.Flush();
      return;
    }
    if (queue.Length() == 0) return;
    // A non-blocking write that does not fit whole may be refused whole,
    // so the offer shrinks after a refusal and grows back after a full
    // acceptance, never beyond the pipe's size. Only the offer is copied:
    // copying the whole queue made 20,480 SendLine calls of 512 bytes to a
    // child that was not reading take 47 s (bench_console_pipe).
    queue.PeekData(writeChunk, static_cast<int32_t>(inputOffer));
    const DWORD offer = static_cast<DWORD>(writeChunk.size());
    DWORD written = 0;
    if (!WriteFile(stdinWrite.get(), writeChunk.data(), offer, &written, nullptr))
      return RaiseError(GetLastError(), "ShellPipe.WriteData", "ShellPipe.WriteData error");
    queue.DeleteData(static_cast<int32_t>(written));
    if (written == 0)
      inputOffer = std::max<DWORD>(1, inputOffer / 2);
    else if (written == offer && offer == inputOffer)
      inputOffer = std::min(inputOfferMax, inputOffer * 2);
  }

  void SendData(const std::string& Data) {
    if (!Data.empty()) WriteBuffer().Append(Data);
    WriteData();
  }

  // One pass over the thread's pending messages, each offered to the host
  // first. None inside a menu's loop, a move or size loop, or a modal box of
  // the host's: that loop reads its input itself. The pass stops short of a
  // message that would start a system modal loop inside the tick (see
  // StartsModalLoop); it stays first in the queue for the loop that
  // dispatched the tick, and so does a WM_QUIT. The pass takes what was
  // pending when it began, and stops at a message that came later (a timer's
  // or a paint's, made as it is taken, among them): with eight jobs at once
  // each pass met the next job's end, posted meanwhile, whose tick made a
  // pass of its own, and one tick went on for up to 1.4 s while work put
  // off until its end waited (bench_batch).
  void PumpPending() {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof(gui);
    if (GetGUIThreadInfo(GetCurrentThreadId(), &gui) && (gui.flags & (GUI_INMENUMODE | GUI_INMOVESIZE))) return;
    if (destroyed || (events && !events->MayPumpPending())) return;
    const DWORD began = GetTickCount();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (msg.message == WM_QUIT || StartsModalLoop(msg) || static_cast<LONG>(msg.time - began) > 0) break;
      // The message just seen, and no other: the first of its kind for its window.
      HWND from = msg.hwnd ? msg.hwnd : reinterpret_cast<HWND>(-1);
      if (!PeekMessageW(&msg, from, msg.message, msg.message, PM_REMOVE)) break;
      if (!destroyed && events && events->FilterMessage(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  void Tick() {
    const uint64_t child = generation;
    flowing = false;
    pipeFull = false;
    if (Active()) {
      ReadData();
      if (destroyed) return;
      PumpPending();
      if (destroyed) return;
      WriteData();
    } else {
      if (endSeenAt == 0) endSeenAt = GetTickCount64();
      const bool more = ReadData();
      if (destroyed) return;
      PumpPending();
      if (destroyed || generation != child) return;
      // Output still waiting is read by the next ticks; the end comes after
      // it. Past the grace, what the child left writing ends with its job.
      if (more) {
        if (!treeEnded && GetTickCount64() - endSeenAt >= static_cast<ULONGLONG>(TreeGraceMs)) EndTree();
        return;
      }
      SetTimerEnabled(false);
      if (events) events->ChildFinished();
    }
  }

  // A tick that outlasts the interval (a slow handler) meets the next timer
  // message in its own pass, where it cannot run. Then the next tick comes
  // as soon as the thread is otherwise idle (a timer message yields to
  // input and painting) instead of a whole interval later, so slow handlers
  // do not halve the polling rate; after it the period applies again.
  void RearmAfterTick() {
    const bool missed = std::exchange(tickMissed, false);
    if (destroyed || !timerEnabled || !window.get()) return;
    Arm(missed ? USER_TIMER_MINIMUM : Period());
  }

  // Whether the tick just run is followed at once by another: it took a
  // full pipe (the tool writes faster than one read a timer period takes),
  // the chain is younger than FloodChainMs, and nothing waits to be painted
  // or typed. A timer tick is at most one read of the pipe's size, and the
  // timer gives one tick in 10-16 ms at best: a 50 MB flood took 16.7 s in
  // the window while the bare blocking read loop takes 0.5 s (bench_log).
  bool ReadOnAtOnce(ULONGLONG ChainBegan) const {
    return !destroyed && timerEnabled && pipeFull && GetTickCount64() - ChainBegan < kFloodChainMs &&
           HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT)) == 0;
  }

  void TimerMessage() noexcept {
    if (destroyed || !timerEnabled) return;
    if (ticking) {
      tickMissed = true;
      return;
    }
    const std::shared_ptr<State> keep = shared_from_this();
    const ULONGLONG chainBegan = GetTickCount64();
    std::exception_ptr failure;
    do {
      ticking = true;
      try {
        Tick();
      } catch (...) {
        failure = std::current_exception();
      }
      ticking = false;
    } while (!failure && ReadOnAtOnce(chainBegan));
    RearmAfterTick();
    if (!failure) return;
    lastTickError = failure;
    if (destroyed || !events) return;
    try {
      events->TickError(failure);
    } catch (...) {
    }
  }

  void Teardown() noexcept {
    if (destroyed) return;
    try {
      FinishChild(DefaultWaitMs, DefaultKillReturnCode);
    } catch (...) {
      // Only making a buffer to flush can fail, after the child has ended.
      ReleaseChild();
    }
    destroyed = true;
    events = nullptr;
    if (window.get()) {
      KillTimer(window.get(), kTimerId);
      SetWindowLongPtrA(window.get(), GWLP_USERDATA, 0);
    }
    window.reset();
  }
};

namespace {

LRESULT CALLBACK TimerWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_TIMER && WParam == kTimerId) {
    auto* state = reinterpret_cast<ShellPipe::State*>(GetWindowLongPtrA(Window, GWLP_USERDATA));
    if (state) state->TimerMessage();
    return 0;
  }
  return DefWindowProcA(Window, Message, WParam, LParam);
}

}  // namespace

ShellPipe::ShellPipe(ShellPipeEvents* Events, const PropertyBag* Properties) {
  auto state = std::make_shared<State>();
  state->events = Events;
  // Before the window exists: a saved value out of range leaves nothing made.
  if (Properties) state->SetInterval(Properties->ReadProperty(PollIntervalKey, DefaultPollInterval));
  if (!RegisterTimerClass())
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "ShellPipe timer class");
  HWND window = CreateWindowExA(0, kTimerClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ThisModule(), nullptr);
  if (!window)
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "ShellPipe timer window");
  state->window.reset(window);
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.get()));
  s_ = std::move(state);
}

ShellPipe::~ShellPipe() {
  // A tick (or a member) that is running the handler which destroys the
  // control keeps the state alive until it has unwound.
  const std::shared_ptr<State> keep = s_;
  keep->Teardown();
}

int32_t ShellPipe::PollInterval() const { return s_->interval; }
bool ShellPipe::Ticking() const { return s_->ticking; }
void ShellPipe::PollInterval(int32_t PollMs) { s_->SetInterval(PollMs); }

void ShellPipe::ReadProperties(const PropertyBag& Properties) {
  s_->SetInterval(Properties.ReadProperty(PollIntervalKey, DefaultPollInterval));
}

void ShellPipe::WriteProperties(PropertyBag& Properties) const {
  Properties.WriteProperty(PollIntervalKey, s_->interval, DefaultPollInterval);
}

int32_t ShellPipe::Length() const { return s_->readBuffer ? s_->readBuffer->Length() : 0; }
bool ShellPipe::HasLine() const { return s_->readBuffer && s_->readBuffer->HasLine(); }
bool ShellPipe::Active() { return s_->Active(); }
void ShellPipe::ClosePipe() { s_->ClosePipe(); }

int32_t ShellPipe::FinishChild(int32_t WaitMs, int32_t KillReturnCode) {
  const ChildEnd end = s_->FinishChild(WaitMs, KillReturnCode);
  if (!end.Held) return NothingHeld;
  if (end.StillRunning) return ChildNotEnded;
  return end.CodeRead ? end.ExitCode : ExitCodeUnread;
}

ShellPipe::ChildEnd ShellPipe::FinishChildEnd(int32_t WaitMs, int32_t KillReturnCode) {
  return s_->FinishChild(WaitMs, KillReturnCode);
}

uint32_t ShellPipe::ChildProcessId() const { return s_->childClosed ? 0 : s_->childId; }

std::string ShellPipe::GetData(int32_t MaxLen) { return s_->ReadBuffer().GetData(MaxLen); }
std::string ShellPipe::GetLine() { return s_->ReadBuffer().GetLine(); }

void ShellPipe::Interrupt(bool Break) {
  // The Error handler may destroy the control.
  const std::shared_ptr<State> keep = s_;
  keep->Interrupt(Break);
}

int32_t ShellPipe::Run(const std::string& CommandLine, const std::string& CurrentDir) {
  RunOptions options;
  options.CurrentDir = CurrentDir;
  return s_->Run(CommandLine, options);
}

int32_t ShellPipe::Run(const std::string& CommandLine, const RunOptions& Options) {
  return s_->Run(CommandLine, Options);
}

uint32_t ShellPipe::LastRunError() const { return s_->lastRunError; }

// The child's own end does it: a child no pipe took ends (LaunchedChild).
ShellPipe::Launched::Launched() = default;
ShellPipe::Launched::~Launched() = default;
ShellPipe::Launched::Launched(Launched&&) noexcept = default;
ShellPipe::Launched& ShellPipe::Launched::operator=(Launched&&) noexcept = default;

uint32_t ShellPipe::Launched::Error() const { return child_ ? child_->Error : 0; }
uint32_t ShellPipe::Launched::ProcessId() const { return child_ && child_->Process ? child_->Id : 0; }

ShellPipe::Launched ShellPipe::Launch(const std::string& CommandLine, const RunOptions& Options) {
  Launched started;
  started.child_ = std::make_unique<LaunchedChild>();
  started.result_ = State::Launch(CommandLine, Options, *started.child_);
  return started;
}

int32_t ShellPipe::Run(Launched Child) {
  if (!Child.child_) {
    s_->lastRunError = ERROR_INVALID_HANDLE;
    return RunNoProcess;
  }
  return s_->Adopt(Child.result_, *Child.child_);
}

void ShellPipe::SendData(const std::string& Data) {
  const std::shared_ptr<State> keep = s_;
  keep->SendData(Data);
}

int32_t ShellPipe::InputWaiting() const { return s_->stdinOpen && s_->writeBuffer ? s_->writeBuffer->Length() : 0; }

void ShellPipe::SendLine(const std::string& Line, bool UseLFs) { SendData(Line + (UseLFs ? "\r\n" : "\r")); }

std::exception_ptr ShellPipe::LastTickError() const { return s_->lastTickError; }
void ShellPipe::PollNow() { s_->TimerMessage(); }

HANDLE ShellPipeTestAccess::SwapOutputRead(ShellPipe& Pipe, HANDLE Handle) {
  HANDLE old = Pipe.s_->stdoutRead.release();
  Pipe.s_->stdoutRead.reset(Handle);
  return old;
}

void ShellPipeTestAccess::Tick(ShellPipe& Pipe) { Pipe.s_->TimerMessage(); }

HANDLE ShellPipeTestAccess::SwapProcess(ShellPipe& Pipe, HANDLE Handle) {
  HANDLE old = Pipe.s_->process.release();
  Pipe.s_->process.reset(Handle);
  return old;
}

bool ShellPipeTestAccess::TimerEnabled(const ShellPipe& Pipe) { return Pipe.s_->timerEnabled; }

void ShellPipeTestAccess::SetReadLimit(ShellPipe& Pipe, int32_t Limit) { Pipe.s_->readLimit = Limit; }

size_t ShellPipeTestAccess::ReadScratchCapacity(const ShellPipe& Pipe) { return Pipe.s_->readChunk.capacity(); }
size_t ShellPipeTestAccess::WriteScratchCapacity(const ShellPipe& Pipe) { return Pipe.s_->writeChunk.capacity(); }

}  // namespace tolvane
