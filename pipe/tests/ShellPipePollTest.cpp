// Polling, reading, writing, events and errors of the console pipe control,
// with real children, real pipes and the real message queue.
#include "base/Base.h"
#include "pipe/tests/PipeTestSupport.h"
#include "pipe/ShellPipeTestAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tolvane {

namespace {

constexpr int32_t kFast = 10;
using E = PipeEvent;

// A control with a recorder wired to it.
struct Rig {
  Recorder events;
  std::unique_ptr<ShellPipe> pipe;
  explicit Rig(int32_t PollMs = kFast, bool TakeAll = false) {
    pipe = std::make_unique<ShellPipe>(&events);
    pipe->PollInterval(PollMs);
    events.pipe = pipe.get();
    events.takeAll = TakeAll;
  }
  void Start(const std::string& Args) { ASSERT_EQ(pipe->Run(Child(Args)), ShellPipe::RunStarted); }
  bool WaitFinished(DWORD TimeoutMs = 10000) {
    return PumpUntil([&] { return events.Finished(); }, TimeoutMs);
  }
};

// A message-only window whose posted WM_APP runs a function inside whatever
// message pass dispatches it.
class Poster {
 public:
  Poster() {
    static const ATOM cls = [] {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = &Proc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "PipeTestPoster";
      return RegisterClassExA(&wc);
    }();
    (void)cls;
    window_.reset(CreateWindowExA(0, "PipeTestPoster", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), nullptr));
    SetWindowLongPtrA(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  void Post(std::function<void()> Action) {
    action_ = std::move(Action);
    PostMessageA(window_.get(), WM_APP, 0, 0);
  }
  HWND Hwnd() const { return window_.get(); }
  int ran = 0;

 private:
  static LRESULT CALLBACK Proc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
    if (Message == WM_APP) {
      auto* self = reinterpret_cast<Poster*>(GetWindowLongPtrA(Window, GWLP_USERDATA));
      ++self->ran;
      if (self->action_) std::exchange(self->action_, nullptr)();
      return 0;
    }
    return DefWindowProcA(Window, Message, W, L);
  }
  std::function<void()> action_;
  UniqueWindow window_;
};

}  // namespace

TEST(ShellPipePoll, OutputAndExitBeforeTheFirstTick) {
  Rig rig(ShellPipe::DefaultPollInterval);
  rig.Start("text:abc\\r\\n");
  ASSERT_TRUE(rig.WaitFinished());
  const std::vector<E> expected = {{E::Data, 5, {}}, {E::Finished, 0, {}}};
  EXPECT_EQ(rig.events.events, expected) << Describe(rig.events.events);
  EXPECT_EQ(rig.pipe->GetData(), "abc\r\n");
  EXPECT_EQ(rig.pipe->Length(), 0);
  PumpFor(600);
  EXPECT_EQ(rig.events.events.size(), 2u) << "nothing after ChildFinished: " << Describe(rig.events.events);
  EXPECT_EQ(rig.pipe->FinishChild(), 0);
}

// A host that takes the output as lines: on each DataArrival (onArrival)
// or once the child has finished, every whole line, then the rest with
// GetData. The child's pauses put its text into separate reads, so a line,
// or its CR LF, may be split across two of them.
TEST(ShellPipePoll, AHostTakesTheOutputAsLines) {
  struct Case {
    const char* args;
    bool onArrival;
    std::vector<std::string> lines;
    std::string rest;
  };
  const Case cases[] = {
      {"text:abc\\r\\n", false, {"abc"}, ""},
      {"text:abc", false, {}, "abc"},
      {"text:a\\r\\nb\\n\\rc", false, {"a", "b\n"}, "c"},
      {"text:abc\\r sleep:200 text:\\nxyz\\r\\n", true, {"abc", "xyz"}, ""},
      {"text:one\\r\\ntw sleep:200 text:o\\r\\n etext:err\\r\\n sleep:200 text:\\r\\n",
       true,
       {"one", "two", "err", ""},
       ""},
      {"text:a\\nb\\r sleep:200 text:c\\nd", true, {"a\nb"}, "c\nd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Rig rig;
    std::vector<std::string> lines;
    const auto takeLines = [&] {
      while (rig.pipe->HasLine()) lines.push_back(rig.pipe->GetLine());
    };
    if (c.onArrival) rig.events.onData = [&](int32_t) { takeLines(); };
    rig.Start(c.args);
    ASSERT_TRUE(rig.WaitFinished());
    takeLines();
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(rig.pipe->GetLine(), "") << "no whole line is left";
    EXPECT_EQ(rig.pipe->GetData(), c.rest);
    EXPECT_EQ(rig.pipe->Length(), 0);
  }
}

TEST(ShellPipePoll, DataArrivalCountsEverythingNotTaken) {
  Rig rig(20);
  rig.Start("text:ab sleep:300 text:cde sleep:100");
  ASSERT_TRUE(rig.WaitFinished());
  std::vector<int32_t> totals;
  for (const E& e : rig.events.events)
    if (e.kind == E::Data) totals.push_back(e.value);
  EXPECT_EQ(totals, (std::vector<int32_t>{2, 5})) << Describe(rig.events.events);
  EXPECT_EQ(rig.pipe->GetData(), "abcde");
  EXPECT_EQ(rig.events.events.back().kind, E::Finished);
}

TEST(ShellPipePoll, EndOfOutputIsABrokenPipe) {
  {
    SCOPED_TRACE("the host took everything before the child exits");
    Rig rig(kFast, true);
    rig.Start("text:x sleep:200");
    ASSERT_TRUE(rig.WaitFinished());
    ASSERT_GE(rig.events.events.size(), 3u);
    const std::vector<E> tail(rig.events.events.end() - 2, rig.events.events.end());
    EXPECT_EQ(tail, (std::vector<E>{{E::Eof, 109, {}}, {E::Finished, 0, {}}})) << Describe(rig.events.events);
    EXPECT_EQ(rig.events.received, "x");
  }
  {
    SCOPED_TRACE("the child closes its output and keeps running");
    Rig rig(20, true);
    rig.Start("text:hi closeout sleep:400");
    ASSERT_TRUE(rig.WaitFinished());
    EXPECT_GE(rig.events.Count(E::Eof), 5) << Describe(rig.events.events);
    EXPECT_EQ(rig.events.Count(E::Eof), static_cast<int>(rig.events.events.size()) - 2);
    EXPECT_EQ(rig.events.events.front(), (E{E::Data, 2, {}}));
    EXPECT_EQ(rig.events.received, "hi");
  }
}

TEST(ShellPipePoll, OutputAndErrorShareOneStream) {
  Rig rig(kFast, true);
  rig.Start("text:A etext:B text:C err:1000 out:1000");
  ASSERT_TRUE(rig.WaitFinished());
  EXPECT_EQ(rig.events.received, "ABC" + PatternBytes(0, 2000));
}

TEST(ShellPipePoll, SendLineEndsLinesAsAsked) {
  Rig rig(kFast, true);
  rig.pipe->SendData("before any child");
  rig.Start("echo");
  rig.pipe->SendLine("x");
  rig.pipe->SendLine("y", false);
  rig.pipe->SendData("");
  rig.pipe->SendData("z");
  rig.pipe->ClosePipe();
  rig.pipe->SendData("after the input closed");
  ASSERT_TRUE(rig.WaitFinished());
  EXPECT_EQ(rig.events.received, "x\r\ny\rz");
  EXPECT_EQ(rig.events.Count(E::Error), 0);
}

TEST(ShellPipePoll, AQueueLargerThanThePipeDrainsOverTicks) {
  // The child does not read for a while: SendData must return at once.
  Rig rig(kFast, true);
  rig.Start("sleep:300 echo");
  std::string input;
  for (int i = 0; i < 100000; ++i) input += static_cast<char>('a' + i % 23);
  const DWORD start = GetTickCount();
  rig.pipe->SendData(input);
  EXPECT_LT(GetTickCount() - start, 250u) << "the write blocked";
  // Closing the input drops what is still queued, so wait for all of it to be written first.
  ASSERT_TRUE(PumpUntil([&] { return rig.events.received.size() == input.size(); }, 30000))
      << rig.events.received.size();
  EXPECT_EQ(rig.pipe->InputWaiting(), 0);
  rig.pipe->ClosePipe();
  ASSERT_TRUE(rig.WaitFinished());
  EXPECT_EQ(rig.events.received, input);
}

TEST(ShellPipePoll, OneLargeWriteArrivesInPiecesOfAtMostThePipeSize) {
  // The system counts a writer's pending 8 MiB as waiting; a tick still
  // takes at most the pipe's size.
  constexpr int32_t kBlock = 8 * 1024 * 1024;
  Rig rig(kFast, true);
  rig.Start("block:" + std::to_string(kBlock));
  ASSERT_TRUE(rig.WaitFinished(30000));
  int pieces = 0;
  for (const E& e : rig.events.events) {
    if (e.kind != E::Data) continue;
    ++pieces;
    EXPECT_LE(e.value, ShellPipe::OutputPipeSize);
  }
  EXPECT_GE(pieces, kBlock / ShellPipe::OutputPipeSize) << Describe(rig.events.events);
  ASSERT_EQ(rig.events.received.size(), static_cast<size_t>(kBlock));
  EXPECT_TRUE(rig.events.received == PatternBytes(0, kBlock)) << "bytes lost, doubled or out of order";
  EXPECT_LE(ShellPipeTestAccess::ReadScratchCapacity(*rig.pipe), static_cast<size_t>(ShellPipe::OutputPipeSize) * 2);
  EXPECT_EQ(rig.pipe->FinishChild(), 0);
}

// While output flows the next tick comes at FlowingPollInterval, whatever
// PollInterval says; a tick that finds nothing goes back to PollInterval.
TEST(ShellPipePoll, FlowingOutputIsReadWithoutWaitingForTheInterval) {
  Rig rig(ShellPipe::MaxPollInterval, true);
  // 2 MB: more than five full pipes, each read by its own tick.
  constexpr int32_t kBlock = 2000000;
  rig.Start("block:" + std::to_string(kBlock));
  for (int i = 0; i < 200 && rig.events.received.empty(); ++i) {
    Sleep(20);
    ShellPipeTestAccess::Tick(*rig.pipe);
  }
  ASSERT_TRUE(rig.WaitFinished(20000)) << rig.events.received.size() << " bytes read";
  EXPECT_TRUE(rig.events.received == PatternBytes(0, kBlock)) << "bytes lost, doubled or out of order";

  Rig idle(ShellPipe::MaxPollInterval, true);
  idle.Start("text:a sleep:300 text:b hang");
  for (int i = 0; i < 200 && idle.events.received.empty(); ++i) {
    Sleep(20);
    ShellPipeTestAccess::Tick(*idle.pipe);
  }
  ASSERT_EQ(idle.events.received, "a");
  PumpFor(800);  // "b" is written meanwhile; no tick comes for it
  EXPECT_EQ(idle.events.received, "a");
  ShellPipeTestAccess::Tick(*idle.pipe);
  EXPECT_EQ(idle.events.received, "ab");
}

TEST(ShellPipePoll, OutputPastTheReadLimitWaitsInThePipe) {
  Rig rig(kFast);
  ShellPipeTestAccess::SetReadLimit(*rig.pipe, 1000);
  rig.Start("out:2500");
  // What fits is read; then every tick reports the full buffer and reads
  // nothing, also once the child has ended, so no ChildFinished comes.
  ASSERT_TRUE(PumpUntil([&] { return rig.events.Count(E::Error) >= 3; }));
  const E full{E::Error, ShellPipe::ErrReadBufferFull, "ShellPipe.ReadData"};
  EXPECT_EQ(rig.events.events[0], (E{E::Data, 1000, {}})) << Describe(rig.events.events);
  for (size_t i = 1; i < rig.events.events.size(); ++i) EXPECT_EQ(rig.events.events[i], full) << i;
  EXPECT_EQ(rig.pipe->Length(), 1000);
  // Not cancelled: the tick fails with the error source.
  rig.events.cancelErrors = false;
  ASSERT_TRUE(PumpUntil([&] { return rig.events.Count(E::TickError) >= 1; }));
  EXPECT_EQ(rig.events.events.back(), (E{E::TickError, ShellPipe::ErrReadBufferFull, "ShellPipe.ReadData error"}));
  EXPECT_TRUE(ShellPipeTestAccess::TimerEnabled(*rig.pipe));
  EXPECT_EQ(rig.events.Count(E::Finished), 0);
  // Once the host takes output, reading goes on where it stopped.
  rig.events.cancelErrors = true;
  rig.events.received = rig.pipe->GetData();
  rig.events.takeAll = true;
  ASSERT_TRUE(rig.WaitFinished());
  EXPECT_TRUE(rig.events.received == PatternBytes(0, 2500)) << rig.events.received.size();
  EXPECT_EQ(rig.pipe->FinishChild(), 0);
}

TEST(ShellPipePoll, AWriteCopiesOnlyWhatItOffers) {
  // 4 MiB queued for a child that reads nothing: the copy made for a write
  // stays within the input pipe's size, tick after tick; FinishChild gives
  // the scratch memory back.
  Rig rig(kFast);
  rig.Start("hang");
  rig.pipe->SendData(std::string(4 * 1024 * 1024, 'q'));
  for (int i = 0; i < 20; ++i) {
    rig.pipe->SendLine("more");
    ShellPipeTestAccess::Tick(*rig.pipe);
  }
  EXPECT_LE(ShellPipeTestAccess::WriteScratchCapacity(*rig.pipe), 64u * 1024);
  // What waits is all but what the input pipe holds (4 KiB here).
  const int32_t queued = 4 * 1024 * 1024 + 20 * 6;
  EXPECT_LT(rig.pipe->InputWaiting(), queued);
  EXPECT_GE(rig.pipe->InputWaiting(), queued - 64 * 1024);
  EXPECT_EQ(rig.pipe->FinishChild(0), 666);
  EXPECT_EQ(rig.pipe->InputWaiting(), 0);
  EXPECT_LE(ShellPipeTestAccess::WriteScratchCapacity(*rig.pipe), 64u);
  EXPECT_LE(ShellPipeTestAccess::ReadScratchCapacity(*rig.pipe), 64u);
  EXPECT_EQ(rig.events.Count(E::Error), 0) << Describe(rig.events.events);
}

TEST(ShellPipePoll, WriteFailureInItsTwoStages) {
  Rig rig(kFast);
  rig.Start("closein hang");
  PumpFor(200);  // the child has closed its input by now
  rig.events.cancelErrors = false;
  try {
    rig.pipe->SendData("lost?");
    ADD_FAILURE() << "no run-time error";
  } catch (const ShellPipeError& e) {
    EXPECT_EQ(e.Number, ERROR_NO_DATA);
    EXPECT_EQ(e.Source, "ShellPipe.WriteData error");
    EXPECT_EQ(e.Description, "");
  }
  ASSERT_EQ(rig.events.events, (std::vector<E>{{E::Error, ERROR_NO_DATA, "ShellPipe.WriteData"}}));

  // Still queued: every tick offers it again; a cancelled report lets polling go on.
  rig.events.cancelErrors = true;
  PumpFor(150);
  EXPECT_GE(rig.events.Count(E::Error), 4);
  EXPECT_EQ(rig.events.Count(E::TickError), 0);

  // Not cancelled inside a tick: the exception stops at the tick's boundary.
  rig.events.cancelErrors = false;
  ASSERT_TRUE(PumpUntil([&] { return rig.events.Count(E::TickError) >= 2; }));
  EXPECT_EQ(rig.events.events.back(), (E{E::TickError, ERROR_NO_DATA, "ShellPipe.WriteData error"}));
  ASSERT_TRUE(rig.pipe->LastTickError());

  // The main window's handler: cancel and finish. The timer stops, no ChildFinished follows.
  rig.events.events.clear();
  rig.events.onError = [&](int32_t, const std::string&, bool& Cancel) {
    Cancel = true;
    rig.pipe->FinishChild();
  };
  ASSERT_TRUE(PumpUntil([&] { return rig.events.Count(E::Error) > 0; }));
  EXPECT_FALSE(ShellPipeTestAccess::TimerEnabled(*rig.pipe));
  PumpFor(100);
  EXPECT_EQ(rig.events.events, (std::vector<E>{{E::Error, ERROR_NO_DATA, "ShellPipe.WriteData"}}));
}

TEST(ShellPipePoll, PeekFailures) {
  Rig rig(kFast);
  rig.Start("pid readn:3 hang");
  std::string output;
  ASSERT_TRUE(PumpUntil([&] {
    output += rig.pipe->GetData();
    return HasValue(output, "pid");
  }));
  WatchedProcess child(ValueAfter(output, "pid"));
  ASSERT_TRUE(child);
  rig.events.events.clear();

  // A named pipe that nobody has connected to: the peek fails with ERROR_BAD_PIPE.
  UniqueHandle listening(CreateNamedPipeA("\\\\.\\pipe\\tolvane_pipe_test_listening", PIPE_ACCESS_INBOUND,
                                          PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr));
  ASSERT_TRUE(listening);
  UniqueHandle real(ShellPipeTestAccess::SwapOutputRead(*rig.pipe, listening.release()));
  ASSERT_TRUE(PumpUntil([&] { return rig.events.Count(E::Error) >= 3; }));
  EXPECT_EQ(rig.events.events[0], (E{E::Error, ERROR_BAD_PIPE, "ShellPipe.ReadData.PeekNamedPipe"}));
  EXPECT_EQ(rig.events.Count(E::TickError), 0);
  rig.events.cancelErrors = false;
  ASSERT_TRUE(PumpUntil([&] { return rig.events.Count(E::TickError) >= 2; }));
  EXPECT_EQ(rig.events.events.back(), (E{E::TickError, ERROR_BAD_PIPE, "ShellPipe.ReadData.PeeknamedPipe error"}));
  listening.reset(ShellPipeTestAccess::SwapOutputRead(*rig.pipe, real.release()));

  // ERROR_ACCESS_DENIED (a handle without read access) and ERROR_INVALID_HANDLE
  // raise nothing, and polling goes on.
  rig.events.events.clear();
  UniqueHandle noRead;
  HANDLE realRead = ShellPipeTestAccess::SwapOutputRead(*rig.pipe, nullptr);
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), realRead, GetCurrentProcess(), noRead.put(),
                              FILE_READ_ATTRIBUTES | SYNCHRONIZE, FALSE, 0));
  real.reset(realRead);
  ShellPipeTestAccess::SwapOutputRead(*rig.pipe, noRead.release());
  rig.pipe->SendData("abc");  // echoed into the real pipe, which the control cannot see now
  PumpFor(150);
  noRead.reset(ShellPipeTestAccess::SwapOutputRead(*rig.pipe, reinterpret_cast<HANDLE>(0x3FFFFF00)));
  PumpFor(100);
  ShellPipeTestAccess::SwapOutputRead(*rig.pipe, real.release());
  EXPECT_TRUE(rig.events.events.empty()) << Describe(rig.events.events);
  ASSERT_TRUE(PumpUntil([&] { return rig.pipe->Length() == 3; }));
  EXPECT_EQ(rig.events.events, (std::vector<E>{{E::Data, 3, {}}}));

  // An uncancelled failure of the last read leaves the timer on and ChildFinished unraised.
  rig.events.events.clear();
  real.reset(ShellPipeTestAccess::SwapOutputRead(*rig.pipe, listening.release()));
  TerminateProcess(child.get(), 8);
  ASSERT_TRUE(PumpUntil([&] { return rig.events.Count(E::TickError) >= 3; }));
  EXPECT_EQ(rig.events.Count(E::Finished), 0);
  EXPECT_TRUE(ShellPipeTestAccess::TimerEnabled(*rig.pipe));
  listening.reset(ShellPipeTestAccess::SwapOutputRead(*rig.pipe, real.release()));
  rig.events.events.clear();
  ASSERT_TRUE(rig.WaitFinished());
  EXPECT_EQ(rig.events.events, (std::vector<E>{{E::Eof, 109, {}}, {E::Finished, 0, {}}}));
  EXPECT_EQ(rig.pipe->FinishChild(), 8);
}

TEST(ShellPipePoll, HandlersThatEndTheChildMidTick) {
  // FinishChild from DataArrival while the child runs: the queue is dropped,
  // the timer stops and no ChildFinished follows.
  Rig rig(kFast);
  rig.Start("text:go echo");
  rig.events.onData = [&](int32_t) {
    rig.pipe->SendData("dropped");
    EXPECT_EQ(rig.pipe->FinishChild(0), 666);
  };
  ASSERT_TRUE(PumpUntil([&] { return rig.events.Count(E::Data) > 0; }));
  PumpFor(100);
  EXPECT_EQ(rig.events.events, (std::vector<E>{{E::Data, 2, {}}}));
  EXPECT_FALSE(ShellPipeTestAccess::TimerEnabled(*rig.pipe));
}

TEST(ShellPipePoll, TicksDoNotNest) {
  // A DataArrival handler that pumps messages itself (as a modal dialog does):
  // the control's timer messages in there are dropped, not run as nested ticks.
  Rig rig(kFast, true);
  rig.events.onData = [&](int32_t) { PumpFor(60); };
  rig.Start("out:3000 sleep:100 out:3000 sleep:100 out:3000");
  ASSERT_TRUE(rig.WaitFinished());
  EXPECT_EQ(rig.events.maxDepth, 1);
  EXPECT_EQ(rig.events.received, PatternBytes(0, 9000));
}

TEST(ShellPipePoll, RunFromInsideTheLastTicksPass) {
  // The first child's last tick dispatches a message whose handler starts the
  // next child: that tick raises no ChildFinished and leaves the timer to the new child.
  Rig rig(ShellPipe::DefaultPollInterval, true);
  Poster poster;
  rig.events.onData = [&](int32_t) {
    if (poster.ran == 0)
      poster.Post([&] { EXPECT_EQ(rig.pipe->Run(Child("sleep:100 text:second")), ShellPipe::RunStarted); });
  };
  rig.Start("text:first");
  ASSERT_TRUE(rig.WaitFinished());
  EXPECT_EQ(poster.ran, 1);
  EXPECT_EQ(rig.events.received, "firstsecond");
  EXPECT_EQ(rig.events.Count(E::Finished), 1);
  EXPECT_EQ(rig.pipe->FinishChild(), 0);
}

TEST(ShellPipePoll, TheHostFiltersEachMessageOfThePassFirst) {
  // What the host's filter takes (its keyboard navigation) is not dispatched;
  // the rest is, in order.
  Rig rig(ShellPipe::DefaultPollInterval);
  Poster poster;
  std::vector<WPARAM> filtered;
  rig.events.onFilter = [&](MSG& Msg) {
    if (Msg.hwnd != poster.Hwnd()) return false;
    filtered.push_back(Msg.wParam);
    return Msg.wParam == 1;
  };
  rig.Start("hang");
  for (WPARAM which : {1, 2, 3}) PostMessageA(poster.Hwnd(), WM_APP, which, 0);
  ShellPipeTestAccess::Tick(*rig.pipe);
  EXPECT_EQ(filtered, (std::vector<WPARAM>{1, 2, 3}));
  EXPECT_EQ(poster.ran, 2);
  EXPECT_EQ(rig.pipe->FinishChild(0), 666);
}

// A pass takes what was pending when it began: a message that comes later
// (several jobs at once: the next job's end, whose tick makes a pass of its
// own) waits for the loop, so that a tick does not go on for as long as
// messages keep coming.
TEST(ShellPipePoll, ThePassTakesWhatWasPendingWhenItBegan) {
  Rig rig(ShellPipe::DefaultPollInterval);
  Poster poster;
  std::vector<WPARAM> passed;
  rig.events.onFilter = [&](MSG& Msg) {
    if (Msg.hwnd != poster.Hwnd()) return false;
    passed.push_back(Msg.wParam);
    if (Msg.wParam == 1) {
      Sleep(50);  // past the pass's first moment on any system's clock
      PostMessageA(poster.Hwnd(), WM_APP, 3, 0);
    }
    return true;
  };
  rig.Start("hang");
  for (WPARAM which : {1, 2}) PostMessageA(poster.Hwnd(), WM_APP, which, 0);
  ShellPipeTestAccess::Tick(*rig.pipe);
  EXPECT_EQ(passed, (std::vector<WPARAM>{1, 2}));
  MSG left{};
  ASSERT_TRUE(PeekMessageA(&left, poster.Hwnd(), WM_APP, WM_APP, PM_REMOVE));
  EXPECT_EQ(left.wParam, 3u);
  rig.events.onFilter = nullptr;
  EXPECT_EQ(rig.pipe->FinishChild(0), 666);
}

// A message whose default handling runs a modal loop of the system's (a
// menu, a move, a scroll bar's tracking, a context menu) would hold the tick
// while the loop runs, and nothing would be read: the pass stops short of it
// and leaves it first in the queue; other input goes through the pass.
TEST(ShellPipePoll, ThePassStopsShortOfWhatStartsASystemModalLoop) {
  struct Case {
    UINT Message;
    WPARAM WParam;
    bool Stops;
  };
  const Case cases[] = {
      {WM_NCLBUTTONDOWN, HTCAPTION, true},
      {WM_NCLBUTTONDOWN, HTVSCROLL, true},
      {WM_NCLBUTTONDBLCLK, HTSYSMENU, true},
      {WM_NCRBUTTONUP, HTCAPTION, true},
      {WM_SYSKEYDOWN, VK_MENU, true},
      {WM_SYSKEYUP, VK_F10, true},
      {WM_SYSCHAR, 'j', true},
      {WM_RBUTTONUP, 0, true},
      {WM_KEYUP, VK_APPS, true},
      {WM_KEYDOWN, VK_TAB, false},
      {WM_KEYDOWN, 'S', false},
      {WM_LBUTTONUP, 0, false},
      {WM_CHAR, 'a', false},
  };
  Rig rig(ShellPipe::DefaultPollInterval);
  Poster poster;
  rig.Start("hang");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "message " << std::hex << c.Message << " wParam " << c.WParam);
    std::vector<UINT> passed;
    rig.events.onFilter = [&](MSG& Msg) {
      if (Msg.hwnd != poster.Hwnd()) return false;
      passed.push_back(Msg.message);
      return true;  // taken: nothing is dispatched to the test's window
    };
    PostMessageA(poster.Hwnd(), WM_APP, 0, 0);
    PostMessageA(poster.Hwnd(), c.Message, c.WParam, 0);
    PostMessageA(poster.Hwnd(), WM_APP + 1, 0, 0);
    ShellPipeTestAccess::Tick(*rig.pipe);
    if (c.Stops) {
      EXPECT_EQ(passed, (std::vector<UINT>{WM_APP}));
      MSG left{};
      ASSERT_TRUE(PeekMessageA(&left, poster.Hwnd(), 0, 0, PM_NOREMOVE));
      EXPECT_EQ(left.message, c.Message);
    } else {
      EXPECT_EQ(passed, (std::vector<UINT>{WM_APP, c.Message, WM_APP + 1}));
    }
    MSG drop;
    while (PeekMessageA(&drop, poster.Hwnd(), 0, 0, PM_REMOVE)) {
    }
  }
  rig.events.onFilter = nullptr;
  EXPECT_EQ(rig.pipe->FinishChild(0), 666);
}

// While the host's own box is open (its loop reads its input itself) a tick
// makes no pass; and the host can tell when it is inside a tick.
TEST(ShellPipePoll, NoPassWhileTheHostHoldsItAndTheHostKnowsWhenItIsInATick) {
  Rig rig(ShellPipe::DefaultPollInterval, true);
  Poster poster;
  bool boxOpen = true;
  rig.events.onMayPump = [&] { return !boxOpen; };
  std::vector<bool> ticking;
  rig.events.onData = [&](int32_t) { ticking.push_back(rig.pipe->Ticking()); };
  rig.Start("text:abc hang");
  ASSERT_TRUE(PumpUntil([&] { return rig.events.received == "abc"; }));
  EXPECT_FALSE(rig.pipe->Ticking());
  EXPECT_EQ(ticking, (std::vector<bool>{true}));

  poster.Post([&] { ticking.push_back(rig.pipe->Ticking()); });
  ShellPipeTestAccess::Tick(*rig.pipe);
  EXPECT_EQ(poster.ran, 0);  // left for the box's loop
  boxOpen = false;
  ShellPipeTestAccess::Tick(*rig.pipe);
  EXPECT_EQ(poster.ran, 1);
  EXPECT_EQ(ticking, (std::vector<bool>{true, true}));  // the pass runs inside the tick
  EXPECT_EQ(rig.pipe->FinishChild(0), 666);
}

TEST(ShellPipePoll, DestroyedFromInsideATick) {
  for (const bool fromPass : {false, true}) {
    SCOPED_TRACE(fromPass ? "from the pass over pending messages" : "from the DataArrival handler");
    Rig rig(kFast, true);
    Poster poster;
    WatchedProcess child;
    rig.events.onData = [&](int32_t) {
      if (rig.events.received.find("abc") == std::string::npos || child) return;
      child.reset(ValueAfter(rig.events.received, "pid"));
      if (fromPass)
        poster.Post([&] { rig.pipe.reset(); });
      else
        rig.pipe.reset();
    };
    rig.Start("pid text:abc hang");
    ASSERT_TRUE(PumpUntil([&] { return !rig.pipe; }));
    const size_t seen = rig.events.events.size();
    PumpFor(100);
    EXPECT_EQ(rig.events.events.size(), seen) << Describe(rig.events.events);
    EXPECT_EQ(rig.events.Count(E::Data), static_cast<int>(seen));
    ASSERT_TRUE(child);
    ASSERT_EQ(WaitForSingleObject(child.get(), 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(child.get(), &code);
    EXPECT_EQ(code, 666u);
  }
}

TEST(ShellPipePoll, AQuitMetInThePassIsLeftForTheLoop) {
  Rig rig(kFast, true);
  rig.events.onData = [&](int32_t) { PostQuitMessage(7); };
  int quits = 0;
  rig.Start("text:q");
  ASSERT_TRUE(PumpUntil([&] { return rig.events.Finished(); }, 10000, &quits));
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(rig.events.received, "q");
}

TEST(ShellPipePoll, EveryByteInOrderWhateverTheTiming) {
  std::mt19937 random(20240611u);
  std::uniform_int_distribution<int> size(0, 1 << 20), pause(0, 40), coin(0, 3), interval(0, 2);
  const int32_t intervals[] = {10, 20, 50};
  Rig rig(kFast);
  for (int run = 0; run < 200; ++run) {
    const int total = run < 3 ? (run == 0 ? 0 : 1 << 20) : size(random);
    const int first = std::uniform_int_distribution<int>(0, total)(random);
    const int exitCode = run % 7;
    std::string args = "sleep:" + std::to_string(pause(random)) + " out:" + std::to_string(first);
    if (coin(random) == 0) args += " sleep:" + std::to_string(pause(random));
    args += (coin(random) == 0 ? " err:" : " out:") + std::to_string(total - first);
    if (coin(random) != 0) args += " sleep:" + std::to_string(pause(random));
    args += " exit:" + std::to_string(exitCode);
    SCOPED_TRACE("run " + std::to_string(run) + ": " + args);

    rig.pipe->PollInterval(intervals[interval(random)]);
    rig.events.events.clear();
    rig.events.received.clear();
    rig.events.takeAll = coin(random) != 0;  // else everything is taken at ChildFinished only
    rig.events.onFinished = [&] { rig.events.received += rig.pipe->GetData(); };
    rig.Start(args);
    ASSERT_TRUE(rig.WaitFinished(30000));
    EXPECT_EQ(rig.pipe->FinishChild(), exitCode);
    ASSERT_EQ(rig.events.received.size(), static_cast<size_t>(total));
    ASSERT_TRUE(rig.events.received == PatternBytes(0, total)) << "bytes lost, doubled or out of order";
    ASSERT_EQ(rig.events.events.back().kind, E::Finished);
    ASSERT_EQ(rig.events.Count(E::Error) + rig.events.Count(E::TickError), 0) << Describe(rig.events.events);
  }
}

TEST(ShellPipePoll, RealCmdExe) {
  struct Case {
    std::string commandLine;
    std::string output;
    int32_t exitCode;
  };
  const Case cases[] = {
      {"cmd /c echo hello", "hello\r\n", 0},
      {"cmd /c exit 7", "", 7},
      {"cmd /c \"" + Child("text:tool etext:-err exit:4") + "\"", "tool-err", 4},
      {"cmd /c no_such_program_tolvane.exe", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    Rig rig(kFast, true);
    ASSERT_EQ(rig.pipe->Run(c.commandLine), ShellPipe::RunStarted);
    ASSERT_TRUE(rig.WaitFinished());
    if (c.exitCode == 1) {
      EXPECT_NE(rig.events.received, "");  // cmd.exe says that it cannot find the program
      EXPECT_NE(rig.pipe->FinishChild(), 0);
    } else {
      EXPECT_EQ(rig.events.received, c.output);
      EXPECT_EQ(rig.pipe->FinishChild(), c.exitCode);
    }
  }

  // Output redirected by cmd.exe into a file, as the Decompile job does.
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string file = std::string(temp) + "tolvane_pipe_redirect.txt";
  DeleteFileA(file.c_str());
  Rig rig(kFast, true);
  ASSERT_EQ(rig.pipe->Run("cmd /c \"" + Child("text:into\\r\\nfile etext:shown") + " > \"" + file + "\"\""),
            ShellPipe::RunStarted);
  ASSERT_TRUE(rig.WaitFinished());
  EXPECT_EQ(rig.events.received, "shown");
  UniqueHandle f(CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(f);
  char buf[64] = {};
  DWORD got = 0;
  ReadFile(f.get(), buf, sizeof(buf), &got, nullptr);
  EXPECT_EQ(std::string(buf, got), "into\r\nfile");
  f.reset();
  DeleteFileA(file.c_str());
}

}  // namespace tolvane
