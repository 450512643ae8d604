// Launch, end and lifecycle of the console pipe control, with real children.
#include "base/Base.h"
#include "pipe/tests/PipeTestSupport.h"
#include "pipe/PropertyBag.h"
#include "pipe/ShellPipeTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace tolvane {

namespace {

// Starts real child processes through ShellPipe and checks how they start, end and get torn down.
// Child builds the command line of a test program that carries out its arguments in order, and the
// control raises its events from timer ticks, so the tests pump messages while they wait. A
// Recorder collects the events and, with its pipe pointer and takeAll set, the output too.
// WatchedProcess handles are opened while a process still runs, so that its end and exit code can
// be read after the control has let go of it. FinishChild gives the exit code and releases the
// child; handle counts before and after show what stays open.
constexpr int32_t kFast = 10;

// Runs Args in the test child on Pipe and pumps until its output holds Key=.
DWORD RunAndGet(ShellPipe& Pipe, Recorder& Events, const std::string& Args, const std::string& Key) {
  // EXPECT, not ASSERT: gtest's ASSERT macros return without a value and so cannot stand in a
  // function that returns one. After a failed start the pump below therefore still runs until its
  // timeout. The caller must have set pipe and takeAll on Events, or received stays empty.
  EXPECT_EQ(Pipe.Run(Child(Args)), ShellPipe::RunStarted);
  EXPECT_TRUE(PumpUntil([&] { return HasValue(Events.received, Key); }));
  return ValueAfter(Events.received, Key);
}

// The message pump opens a handle of its own the first time it waits.
int SettledHandleCount() {
  // Pumping first makes sure that the pump's own handle is in the first count as well as in later
  // ones; without it a comparison of two counts would be off by one.
  PumpFor(10);
  return CountHandles();
}

// What a child run to its end on a control of its own gave: all its output
// (taken as the main window takes it) and FinishChild's result.
struct RunResult {
  // Stays false both when Run fails and when the timeout passes, so callers check it before they
  // trust the other fields: after a failed Run exitCode is still 0.
  bool finished = false;
  std::string output;
  int32_t exitCode = 0;
};
RunResult RunToEnd(const std::string& CommandLine, const std::string& CurrentDir = "", DWORD TimeoutMs = 10000) {
  RunResult result;
  Recorder events;
  ShellPipe pipe(&events);
  pipe.PollInterval(kFast);
  events.pipe = &pipe;
  events.takeAll = true;
  if (pipe.Run(CommandLine, CurrentDir) != ShellPipe::RunStarted) return result;
  result.finished = PumpUntil([&] { return events.Finished(); }, TimeoutMs);
  result.exitCode = pipe.FinishChild();
  result.output = events.received;
  return result;
}

// False also when the wait itself fails, not just when the process is still running.
bool Ended(HANDLE Process, DWORD WaitMs = 5000) { return WaitForSingleObject(Process, WaitMs) == WAIT_OBJECT_0; }

DWORD ExitCodeOf(HANDLE Process) {
  // A starting value that no test here expects, so a failed read shows as a mismatch. A running
  // process would give STILL_ACTIVE (259), which is why callers wait with Ended first.
  DWORD code = 12345;
  GetExitCodeProcess(Process, &code);
  return code;
}

}  // namespace

// The calls before the first Run show that each is harmless with no child, also when repeated. The
// poll interval stays at its 250 ms default here, which leaves room to see the end through Active
// and to finish before a tick raises ChildFinished; the last check expects no event at all.
TEST(ShellPipeLaunch, NothingHeldBeforeRunAndAfterFinish) {
  Recorder events;
  ShellPipe pipe(&events);
  EXPECT_EQ(pipe.FinishChild(), ShellPipe::NothingHeld);
  EXPECT_EQ(pipe.FinishChild(), ShellPipe::NothingHeld);
  EXPECT_FALSE(pipe.Active());
  pipe.ClosePipe();
  pipe.ClosePipe();
  EXPECT_NO_THROW(pipe.SendData("nobody reads this"));
  EXPECT_EQ(pipe.Length(), 0);
  EXPECT_EQ(pipe.GetData(), "");

  ASSERT_EQ(pipe.Run(Child("exit:3")), ShellPipe::RunStarted);
  ASSERT_TRUE(PumpUntil([&] { return !pipe.Active(); }));
  EXPECT_FALSE(pipe.Active());
  // Differences of GetTickCount are unsigned, so they stay right when the counter wraps. The 400
  // ms limit lies below the 450 ms that a full default wait takes at least, so sitting out the
  // wait would fail the check.
  const DWORD start = GetTickCount();
  EXPECT_EQ(pipe.FinishChild(), 3);
  EXPECT_LT(GetTickCount() - start, 400u) << "a child that has ended is not waited for";
  EXPECT_EQ(pipe.FinishChild(), ShellPipe::NothingHeld);
  EXPECT_TRUE(events.events.empty()) << Describe(events.events);
}

// Runs without an event sink: ticks that find the child ended must cope with the null pointer and
// still leave the exit code for FinishChild.
TEST(ShellPipeLaunch, ActiveUntilTheChildEnds) {
  ShellPipe pipe(nullptr);
  pipe.PollInterval(kFast);
  ASSERT_EQ(pipe.Run(Child("sleep:300")), ShellPipe::RunStarted);
  EXPECT_TRUE(pipe.Active());
  ASSERT_TRUE(PumpUntil([&] { return !pipe.Active(); }));
  EXPECT_FALSE(pipe.Active());
  EXPECT_EQ(pipe.FinishChild(), 0);
}

TEST(ShellPipeLaunch, FinishChildWaitsThenTerminates) {
  struct Case {
    const char* args;
    // Zero terminates at once; -1 waits without a limit, so the last case gets the child's own 9
    // and not the kill code 666.
    int32_t waitMs;
    int32_t killCode;
    DWORD expected;
    // Set about 50 ms under the nominal time, because GetTickCount moves in steps of 10 to 16 ms
    // and the child may have begun its sleep before the clock is read.
    DWORD minElapsed;
  };
  const Case cases[] = {
      {"hang", ShellPipe::DefaultWaitMs, ShellPipe::DefaultKillReturnCode, 666, 450},
      {"hang", 0, 777, 777, 0},
      {"hang", 200, -1, 0xFFFFFFFFu, 150},
      {"sleep:100 exit:9", 5000, 666, 9, 50},
      {"sleep:100 exit:9", -1, 666, 9, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.args) + " wait " + std::to_string(c.waitMs));
    Recorder events;
    ShellPipe pipe(&events);
    pipe.PollInterval(kFast);
    ASSERT_EQ(pipe.Run(Child(c.args)), ShellPipe::RunStarted);
    const DWORD start = GetTickCount();
    // Compared as DWORD because exit codes are unsigned to the system: a kill code of -1 comes
    // back as 0xFFFFFFFF, the same bits.
    EXPECT_EQ(static_cast<DWORD>(pipe.FinishChild(c.waitMs, c.killCode)), c.expected);
    EXPECT_GE(GetTickCount() - start, c.minElapsed);
    EXPECT_FALSE(ShellPipeTestAccess::TimerEnabled(pipe));
    // Room for several 10 ms ticks, so a timer message left over from the ended child would show
    // up as an event.
    PumpFor(60);
    EXPECT_TRUE(events.events.empty()) << "no ChildFinished for a child finished while active: "
                                       << Describe(events.events);
  }
}

TEST(ShellPipeLaunch, FinishChildEmptiesBothBuffers) {
  Recorder events;
  ShellPipe pipe(&events);
  pipe.PollInterval(kFast);
  events.pipe = &pipe;
  ASSERT_EQ(pipe.Run(Child("text:abc\\r\\n hang")), ShellPipe::RunStarted);
  // The child turns the escapes into CR and LF, so "abc" and the line end make 5 bytes. takeAll is
  // still off, which keeps them in the control's buffer for FinishChild to drop.
  ASSERT_TRUE(PumpUntil([&] { return pipe.Length() == 5; }));
  pipe.SendData("queued");
  EXPECT_EQ(pipe.FinishChild(0), 666);
  EXPECT_EQ(pipe.Length(), 0);
  // What was queued for that child must not reach the next one.
  ASSERT_EQ(pipe.Run(Child("echo")), ShellPipe::RunStarted);
  events.takeAll = true;
  // Closing the input gives the echo child its end of file, so it ends by itself. Had "queued"
  // survived the first child, it would be echoed here and received would not be empty.
  pipe.ClosePipe();
  ASSERT_TRUE(PumpUntil([&] { return events.Finished(); }));
  EXPECT_EQ(events.received, "");
  pipe.FinishChild();
}

TEST(ShellPipeLaunch, FailedStartsReportByResultAlone) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  struct Case {
    std::string commandLine;
    std::string currentDir;
  };
  const Case cases[] = {
      {"no_such_program_tolvane.exe", ""},
      {"\"" + ProgramDir() + "\\no_such_program_tolvane.exe\" x", ""},
      {Child("exit:1"), std::string(temp) + "no_such_dir_tolvane\\deeper"},
  };
  Recorder events;
  ShellPipe pipe(&events);
  pipe.PollInterval(kFast);
  pipe.Run("no_such_program_tolvane.exe");  // the first failure may load things for good
  const int before = SettledHandleCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine + " in " + c.currentDir);
    EXPECT_EQ(pipe.Run(c.commandLine, c.currentDir), ShellPipe::RunNoProcess);
    EXPECT_FALSE(pipe.Active());
    EXPECT_FALSE(ShellPipeTestAccess::TimerEnabled(pipe));
    PumpFor(50);
    EXPECT_EQ(pipe.FinishChild(), ShellPipe::NothingHeld);
  }
  EXPECT_EQ(SettledHandleCount(), before);
  EXPECT_TRUE(events.events.empty()) << Describe(events.events);
}

TEST(ShellPipeLaunch, CurrentDirectoryOfTheChild) {
  // The child writes its directory as UTF-8; the expected ones are taken as UTF-8 too.
  const std::string here = CurrentDirectory();
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  std::string tempDir = Narrow(temp);
  // GetTempPath ends its result with a backslash, while the current directory is reported without
  // one unless it is a root: "C:\Temp\" has to become "C:\Temp" to match.
  if (!tempDir.empty() && tempDir.back() == '\\') tempDir.pop_back();
  // An empty directory means that the child inherits the host's current one.
  for (const auto& [dir, expected] : {std::pair<std::string, std::string>{"", here}, {tempDir, tempDir}}) {
    const RunResult run = RunToEnd(Child("dir"), dir);
    ASSERT_TRUE(run.finished);
    // Compared without regard to case, because Windows paths may come back in a different case
    // from the one they were given in.
    EXPECT_EQ(_stricmp(run.output.c_str(), (expected + "\r\n").c_str()), 0) << run.output;
  }
}

TEST(ShellPipeLaunch, UnicodeProgramCommandLineAndDirectory) {
  // Japanese, an emoji (beyond the Basic Multilingual Plane), Greek and
  // accented Latin, none of which the test's code page holds.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::string dir = Narrow(temp) + "tolvane 日本 \xF0\x9F\x99\x82 Ωμέγα ā";
  const std::string program = dir + "\\pipe_test_child.exe";
  // The result is not checked, since the directory may already exist; the copy below fails if it
  // is really missing, and its FALSE lets it overwrite an older copy.
  CreateDirectoryW(Widen(dir).c_str(), nullptr);
  ASSERT_TRUE(CopyFileW(Widen(ProgramDir() + "\\pipe_test_child.exe").c_str(), Widen(program).c_str(), FALSE));
  const std::string here = CurrentDirectory();
  struct Case {
    std::string commandLine;
    std::string currentDir;
    std::string expectedDir;
  };
  // The first case has the Unicode text in an argument and the start directory, the second in the
  // program's path and an argument, the third in all three places.
  const Case cases[] = {
      {Child("cmdline dir \"note:日本語のファイル \xF0\x9F\x99\x82.qb\""), dir, dir},
      {"\"" + program + "\" cmdline dir note:Ωμέγα", "", here},
      {"\"" + program + "\" cmdline dir note:mān", dir, dir},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    const RunResult run = RunToEnd(c.commandLine, c.currentDir);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The child writes back its command line as it received it, quotes included, and then its
    // directory, so a character lost in either conversion shows up here.
    EXPECT_EQ(run.output, c.commandLine + "\r\n" + c.expectedDir + "\r\n");
  }
  // Possible only after the children have ended: a running program's file cannot be deleted, nor
  // can a directory that is some process's current one. The file goes first because
  // RemoveDirectory needs an empty directory.
  DeleteFileW(Widen(program).c_str());
  RemoveDirectoryW(Widen(dir).c_str());
}

TEST(ShellPipeLaunch, PollIntervalRange) {
  ShellPipe pipe(nullptr);
  EXPECT_EQ(pipe.PollInterval(), 250);
  for (int32_t ok : {65535, 10, 250, 1000}) {
    pipe.PollInterval(ok);
    EXPECT_EQ(pipe.PollInterval(), ok);
  }
  for (int32_t bad : {65536, -1, 9, 0, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(bad);
    try {
      pipe.PollInterval(bad);
      ADD_FAILURE() << "accepted";
    } catch (const ShellPipeError& e) {
      EXPECT_EQ(e.Number, static_cast<int32_t>(0x80042B02u));
      EXPECT_EQ(e.Source, "ShellPipe.PollInterval");
      EXPECT_EQ(e.Description, "PollInterval outside valid range 10-65535");
    }
    EXPECT_EQ(pipe.PollInterval(), 1000);
  }
}

// The saved property through the host's bag: written by one control, read
// back by the next; the default is not stored, and a saved value out of
// range fails as setting it would.
TEST(ShellPipeLaunch, PollIntervalIsSavedWithTheHostsDesign) {
  MemoryPropertyBag design;
  {
    ShellPipe first(nullptr, &design);
    EXPECT_EQ(first.PollInterval(), 250);
    first.PollInterval(40);
    first.WriteProperties(design);
  }
  ShellPipe second(nullptr, &design);
  EXPECT_EQ(second.PollInterval(), 40);
  second.PollInterval(250);
  second.WriteProperties(design);
  EXPECT_FALSE(design.Holds("PollInterval"));
  EXPECT_EQ(ShellPipe(nullptr, &design).PollInterval(), 250);

  second.PollInterval(1000);
  for (int32_t bad : {9, 0, 65536, -1}) {
    SCOPED_TRACE(bad);
    design.WriteProperty("PollInterval", bad, 250);
    try {
      ShellPipe third(nullptr, &design);
      ADD_FAILURE() << "created";
    } catch (const ShellPipeError& e) {
      EXPECT_EQ(e.Number, ShellPipe::ErrPollIntervalRange);
      EXPECT_EQ(e.Source, "ShellPipe.PollInterval");
    }
    EXPECT_THROW(second.ReadProperties(design), ShellPipeError);
    EXPECT_EQ(second.PollInterval(), 1000);
  }
}

// Neither the test nor a window has a console here, so the interrupt fails;
// the failure goes through the error report like a read's or a write's.
TEST(ShellPipeLaunch, InterruptReportsAFailureInItsTwoStages) {
  if (GetConsoleWindow()) GTEST_SKIP() << "this process has a console: the interrupt would reach the test itself";
  Recorder events;
  ShellPipe pipe(&events);
  ASSERT_EQ(pipe.Run(Child("hang")), ShellPipe::RunStarted);
  for (const bool breakEvent : {false, true}) {
    SCOPED_TRACE(breakEvent ? "break" : "ctrl-c");
    events.events.clear();
    events.cancelErrors = true;
    EXPECT_NO_THROW(pipe.Interrupt(breakEvent));
    ASSERT_EQ(events.events.size(), 1u) << Describe(events.events);
    const PipeEvent reported = events.events.front();
    EXPECT_EQ(reported.kind, PipeEvent::Error);
    EXPECT_EQ(reported.source, "ShellPipe.Interrupt");
    EXPECT_NE(reported.value, 0);

    events.cancelErrors = false;
    try {
      pipe.Interrupt(breakEvent);
      ADD_FAILURE() << "no run-time error";
    } catch (const ShellPipeError& e) {
      EXPECT_EQ(e.Number, reported.value);
      EXPECT_EQ(e.Source, "ShellPipe.Interrupt error");
      EXPECT_EQ(e.Description, "");
    }
  }
  EXPECT_THROW(ShellPipe(nullptr).Interrupt(), ShellPipeError) << "without a handler";
  EXPECT_TRUE(pipe.Active());
  EXPECT_EQ(pipe.FinishChild(0), 666);
}

// A child that has not ended a while after its termination is let go of:
// the host goes on instead of waiting for ever. The control's process
// handle is swapped for one that may only wait, on a process outside the
// child's job, which the termination does not reach.
TEST(ShellPipeLaunch, AChildThatOutlivesItsTerminationIsLetGo) {
  PlainProcess stuck(Child("hang"));
  ASSERT_TRUE(stuck);
  for (const bool asCode : {false, true}) {
    SCOPED_TRACE(asCode ? "FinishChild" : "FinishChildEnd");
    Recorder events;
    ShellPipe pipe(&events);
    ASSERT_EQ(pipe.Run(Child("hang")), ShellPipe::RunStarted);
    const UniqueHandle real(
        ShellPipeTestAccess::SwapProcess(pipe, OpenProcess(SYNCHRONIZE, FALSE, GetProcessId(stuck.process()))));
    const DWORD start = GetTickCount();
    if (asCode) {
      EXPECT_EQ(pipe.FinishChild(0), ShellPipe::ChildNotEnded);
    } else {
      const ShellPipe::ChildEnd end = pipe.FinishChildEnd(0);
      EXPECT_TRUE(end.Held);
      EXPECT_TRUE(end.StillRunning);
      EXPECT_FALSE(end.CodeRead);
      EXPECT_EQ(end.ReadError, static_cast<uint32_t>(WAIT_TIMEOUT));
    }
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_GE(elapsed, static_cast<DWORD>(ShellPipe::KillWaitMs) - 20);
    EXPECT_LT(elapsed, static_cast<DWORD>(ShellPipe::KillWaitMs) + 1500);
    EXPECT_EQ(pipe.FinishChild(), ShellPipe::NothingHeld) << "everything was let go of";
    EXPECT_FALSE(ShellPipeTestAccess::TimerEnabled(pipe));
    ASSERT_TRUE(Ended(real.get())) << "the real child ended with its job";
    EXPECT_EQ(ExitCodeOf(real.get()), 666u);
    EXPECT_TRUE(events.events.empty()) << Describe(events.events);
  }
  EXPECT_EQ(WaitForSingleObject(stuck.process(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(ShellPipeLaunch, TeardownEndsTheChildAndItsGrandchild) {
  Recorder events;
  auto pipe = std::make_unique<ShellPipe>(&events);
  pipe->PollInterval(kFast);
  events.pipe = pipe.get();
  events.takeAll = true;
  // Waits for pid, which the child writes after its grandchild line, so that both numbers are in
  // received when the handles are opened. The value returned is the child's own pid.
  const DWORD grandchildId = RunAndGet(*pipe, events, "spawn:60000 pid hang", "pid");
  WatchedProcess child(ValueAfter(events.received, "pid"));
  WatchedProcess grandchild(ValueAfter(events.received, "grandchild"));
  ASSERT_NE(grandchildId, 0u);
  ASSERT_TRUE(child);
  ASSERT_TRUE(grandchild);
  const DWORD start = GetTickCount();
  // The destructor does the work under test: it waits for the child, then terminates the job. Both
  // processes end with the same code, 666, as they would not if the grandchild had merely run out
  // its 60 seconds.
  pipe.reset();
  EXPECT_GE(GetTickCount() - start, 450u) << "the child gets its 500 ms first";
  ASSERT_TRUE(Ended(child.get()));
  ASSERT_TRUE(Ended(grandchild.get())) << "the grandchild outlived the teardown";
  EXPECT_EQ(ExitCodeOf(child.get()), 666u);
  EXPECT_EQ(ExitCodeOf(grandchild.get()), 666u);
}

// The child is in its 150 ms sleep when the control is destroyed. Teardown has to return as soon
// as the child ends, under 450 ms, and the child's own code 5 shows that it was not terminated.
TEST(ShellPipeLaunch, TeardownLetsAChildEndWithinItsGrace) {
  Recorder events;
  auto pipe = std::make_unique<ShellPipe>(&events);
  pipe->PollInterval(kFast);
  events.pipe = pipe.get();
  events.takeAll = true;
  RunAndGet(*pipe, events, "pid sleep:150 exit:5", "pid");
  WatchedProcess child(ValueAfter(events.received, "pid"));
  ASSERT_TRUE(child);
  const DWORD start = GetTickCount();
  pipe.reset();
  EXPECT_LT(GetTickCount() - start, 450u);
  ASSERT_TRUE(Ended(child.get()));
  EXPECT_EQ(ExitCodeOf(child.get()), 5u);
}

TEST(ShellPipeLaunch, TerminationEndsTheToolUnderCmd) {
  Recorder events;
  ShellPipe pipe(&events);
  pipe.PollInterval(kFast);
  events.pipe = &pipe;
  events.takeAll = true;
  // The outer quotes are for cmd, which strips the first and last one and leaves the quoting of
  // the inner command line intact. The control's direct child is cmd.exe; the tool is a process
  // below it.
  ASSERT_EQ(pipe.Run("cmd /c \"" + Child("pid hang") + "\""), ShellPipe::RunStarted);
  // Waits for the line end and not just for the key, so that the process id has arrived with all
  // its digits.
  ASSERT_TRUE(PumpUntil([&] { return events.received.find("\r\n") != std::string::npos; }));
  WatchedProcess tool(ValueAfter(events.received, "pid"));
  ASSERT_TRUE(tool) << events.received;
  // The code given here must reach the tool too, not just cmd.exe, which shows that the whole job
  // is terminated and not the direct child alone.
  EXPECT_EQ(pipe.FinishChild(100, 4321), 4321);
  ASSERT_TRUE(Ended(tool.get())) << "the tool under cmd.exe kept running";
  EXPECT_EQ(ExitCodeOf(tool.get()), 4321u);
}

TEST(ShellPipeLaunch, RunWhileActiveEndsTheEarlierChildAndItsJob) {
  Recorder events;
  ShellPipe pipe(&events);
  pipe.PollInterval(kFast);
  events.pipe = &pipe;
  const int before = SettledHandleCount();
  ASSERT_EQ(pipe.Run(Child("spawn:60000 pid sleep:200 text:left hang")), ShellPipe::RunStarted);
  // Takes output by hand until pid is in, then leaves the rest in the control. "left" may arrive
  // together with pid and be taken at once, or later and wait as 4 buffered bytes; both ways the
  // final text comes out the same.
  ASSERT_TRUE(PumpUntil([&] {
    if (!HasValue(events.received, "pid")) events.received += pipe.GetData();
    return events.received.find("left") != std::string::npos || pipe.Length() == 4;
  }));
  WatchedProcess earlier(ValueAfter(events.received, "pid"));
  WatchedProcess grandchild(ValueAfter(events.received, "grandchild"));
  ASSERT_TRUE(earlier);
  ASSERT_TRUE(grandchild);
  // Its text not taken yet stays in front of the next child's.
  ASSERT_EQ(pipe.Run(Child("text:two")), ShellPipe::RunStarted);
  // Turned on only after the second Run, so that what the first child left in the buffer is still
  // there to come out ahead of "two".
  events.takeAll = true;
  ASSERT_TRUE(PumpUntil([&] { return events.Finished(); }));
  EXPECT_EQ(events.received.substr(0, 11), "grandchild=") << events.received;
  EXPECT_EQ(events.received.substr(events.received.size() - 9), "\r\nlefttwo") << events.received;
  EXPECT_EQ(pipe.FinishChild(), 0);
  // Just the second child raises ChildFinished; the first was ended by Run, which raises none.
  EXPECT_EQ(events.Count(PipeEvent::Finished), 1);
  ASSERT_TRUE(Ended(earlier.get())) << "the earlier child runs on";
  EXPECT_EQ(ExitCodeOf(earlier.get()), 666u);
  ASSERT_TRUE(Ended(grandchild.get())) << "the earlier child's grandchild runs on";
  // The watchers hold process handles of their own, which must be closed before the count is
  // compared.
  earlier.reset();
  grandchild.reset();
  EXPECT_EQ(SettledHandleCount(), before);
}

// Both kinds of failure are tried, a missing program and a missing directory, while an echo child
// runs. The child must keep its input, output and timer, since Run may end the earlier child only
// once the new one has started.
TEST(ShellPipeLaunch, AFailedRunLeavesTheRunningChildAlone) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  Recorder events;
  ShellPipe pipe(&events);
  pipe.PollInterval(kFast);
  events.pipe = &pipe;
  events.takeAll = true;
  ASSERT_EQ(pipe.Run(Child("echo")), ShellPipe::RunStarted);
  pipe.SendLine("before");
  ASSERT_TRUE(PumpUntil([&] { return events.received == "before\r\n"; }));
  EXPECT_EQ(pipe.Run("no_such_program_tolvane.exe"), ShellPipe::RunNoProcess);
  EXPECT_EQ(pipe.Run(Child("exit:1"), InDir(std::string(temp) + "no_such_dir_tolvane")), ShellPipe::RunNoProcess);
  // Still held and polled: its input, its output and its end work as before.
  EXPECT_TRUE(pipe.Active());
  EXPECT_TRUE(ShellPipeTestAccess::TimerEnabled(pipe));
  pipe.SendLine("after");
  ASSERT_TRUE(PumpUntil([&] { return events.received == "before\r\nafter\r\n"; }));
  // Time for several ticks, in which a ChildFinished raised wrongly by a failed Run would arrive.
  PumpFor(50);
  EXPECT_FALSE(events.Finished()) << Describe(events.events);
  pipe.ClosePipe();
  ASSERT_TRUE(PumpUntil([&] { return events.Finished(); }));
  EXPECT_EQ(events.received, "before\r\nafter\r\n");
  EXPECT_EQ(events.Count(PipeEvent::Error) + events.Count(PipeEvent::TickError), 0) << Describe(events.events);
  EXPECT_EQ(pipe.FinishChild(), 0);
}

// ChildFinished comes at the child's own end although its grandchild still runs. The job stays
// open until FinishChild, which returns the child's 5 and ends what is left in the job.
TEST(ShellPipeLaunch, FinishChildEndsWhatTheChildLeftRunning) {
  Recorder events;
  ShellPipe pipe(&events);
  pipe.PollInterval(kFast);
  events.pipe = &pipe;
  events.takeAll = true;
  ASSERT_EQ(pipe.Run(Child("spawn:60000 exit:5")), ShellPipe::RunStarted);
  ASSERT_TRUE(PumpUntil([&] { return events.Finished(); }));
  WatchedProcess grandchild(ValueAfter(events.received, "grandchild"));
  ASSERT_TRUE(grandchild) << events.received;
  EXPECT_FALSE(Ended(grandchild.get(), 100)) << "the grandchild should outlive its parent until FinishChild";
  EXPECT_EQ(pipe.FinishChild(), 5);
  EXPECT_TRUE(Ended(grandchild.get())) << "the grandchild outlived FinishChild";
}

// The host program starts the child and grandchild itself, then leaves in one of three ways. The
// handles to both are opened while the host's output is being read, before its end is awaited.
TEST(ShellPipeLaunch, AHostThatEndsWithoutTeardownLeavesNothingRunning) {
  for (const char* mode : {"exit", "crash", "hang"}) {
    SCOPED_TRACE(mode);
    PlainProcess host("\"" + ProgramDir() + "\\pipe_test_host.exe\" " + mode);
    ASSERT_TRUE(host);
    const std::string output = host.ReadUntil("pid");
    WatchedProcess child(ValueAfter(output, "pid"));
    WatchedProcess grandchild(ValueAfter(output, "grandchild"));
    ASSERT_TRUE(child) << output;
    ASSERT_TRUE(grandchild) << output;
    if (std::string(mode) == "hang") {
      EXPECT_FALSE(Ended(host.process(), 100));
      // After TerminateProcess no code of the host runs any more, destructors included, so its
      // children must end without any help from it.
      TerminateProcess(host.process(), 1);
    }
    ASSERT_TRUE(host.WaitEnded(30000));
    EXPECT_TRUE(Ended(child.get())) << "the child outlived its host";
    EXPECT_TRUE(Ended(grandchild.get())) << "the grandchild outlived the host";
  }
}

TEST(ShellPipeLaunch, TheChildInheritsOnlyItsPipeEnds) {
  // Inheritable handles of the test's own, which a child started plainly receives.
  SECURITY_ATTRIBUTES inheritable{};
  inheritable.nLength = sizeof(inheritable);
  inheritable.bInheritHandle = TRUE;
  UniqueHandle event(CreateEventW(&inheritable, TRUE, FALSE, nullptr));
  UniqueHandle strayRead, strayWrite;
  ASSERT_TRUE(event);
  ASSERT_TRUE(CreatePipe(strayRead.put(), strayWrite.put(), &inheritable, 0));
  // An inherited handle has the same value in the child as in its parent, so the values can be
  // compared as decimal text with what the child lists.
  const std::vector<std::string> stray = {std::to_string(reinterpret_cast<uintptr_t>(event.get())),
                                          std::to_string(reinterpret_cast<uintptr_t>(strayRead.get())),
                                          std::to_string(reinterpret_cast<uintptr_t>(strayWrite.get()))};
  // Cuts the list behind Key= at the next space or CR and splits it at the commas: from
  // "inheritable=12,16 std=12,16,16" the key std gives 12, 16 and 16. A missing key or an empty
  // list gives no entries.
  const auto values = [](const std::string& Output, const std::string& Key) {
    std::vector<std::string> list;
    const size_t at = Output.find(Key + "=");
    if (at == std::string::npos) return list;
    const std::string text = Output.substr(at + Key.size() + 1, Output.find_first_of(" \r", at) - at - Key.size() - 1);
    for (size_t from = 0; from < text.size();) {
      const size_t comma = text.find(',', from);
      list.push_back(text.substr(from, comma - from));
      // Without the test for npos, adding 1 would wrap to 0 and the loop would start over for
      // ever.
      from = comma == std::string::npos ? text.size() : comma + 1;
    }
    return list;
  };
  const auto has = [](const std::vector<std::string>& List, const std::string& Value) {
    return std::find(List.begin(), List.end(), Value) != List.end();
  };
  {
    SCOPED_TRACE("started plainly: the probe sees what was inherited");
    // The counter-check: a child started plainly must list the stray handles. Otherwise their
    // absence further down could just mean that the probe does not see them.
    PlainProcess plain(Child("handles"));
    const std::vector<std::string> got = values(plain.ReadUntil("inheritable"), "inheritable");
    for (const std::string& value : stray) EXPECT_TRUE(has(got, value)) << value;
  }
  const RunResult run = RunToEnd(Child("handles"));
  ASSERT_TRUE(run.finished);
  std::vector<std::string> got = values(run.output, "inheritable");
  const std::vector<std::string> standard = values(run.output, "std");
  ASSERT_EQ(standard.size(), 3u) << run.output;
  EXPECT_EQ(standard[1], standard[2]) << "output and error share one pipe end";
  std::sort(got.begin(), got.end());
  // Two handles and not three, because output and error are the same one. Both lists are sorted as
  // text, which is enough to compare them regardless of order.
  std::vector<std::string> expected = {standard[0], standard[1]};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected) << run.output;
}

TEST(ShellPipeLaunch, TheChildStartsWithoutErrorBoxes) {
  const UINT wanted = SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX;
  const UINT hostMode = GetErrorMode();
  const RunResult run = RunToEnd(Child("errormode"));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(GetErrorMode(), hostMode) << "the host's own error mode changed";
  const UINT childMode = ValueAfter(run.output, "errormode");
  // A child with the wanted flags settles it. Only when some are missing is a plainly started
  // child used to tell a system that passes no error mode on (skipped) from a fault in the launch
  // (failed).
  if ((childMode & wanted) == wanted) return;
  // Whether this system passes an error mode to a child at all (Wine 8 does not).
  SetErrorMode(hostMode | SEM_NOOPENFILEERRORBOX);
  PlainProcess plain(Child("errormode"));
  // Restored right after the start, before anything can leave the test, since the error mode
  // belongs to the whole process.
  SetErrorMode(hostMode);
  if ((ValueAfter(plain.ReadUntil("errormode"), "errormode") & SEM_NOOPENFILEERRORBOX) == 0)
    GTEST_SKIP() << "a child here does not inherit its creator's error mode";
  ADD_FAILURE() << "the child's error mode is " << childMode;
}

TEST(ShellPipeLaunch, ACrashingChildEndsWithItsExceptionCode) {
  // The second case shows the code passing through cmd.exe, which ends with the code of the
  // command it ran.
  const std::string cases[] = {Child("text:before crash"), "cmd /c \"" + Child("text:before crash") + "\""};
  for (const std::string& commandLine : cases) {
    SCOPED_TRACE(commandLine);
    const RunResult run = RunToEnd(commandLine, "", 30000);
    ASSERT_TRUE(run.finished) << "the crash hangs";
    EXPECT_EQ(run.output.substr(0, 6), "before");
    // The exception code has its top bit set, so it is negative as int32_t; both sides are
    // compared as DWORD.
    EXPECT_EQ(static_cast<DWORD>(run.exitCode), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
  }
}

TEST(ShellPipeLaunch, ManyRunFinishCyclesLeakNoHandle) {
  ShellPipe pipe(nullptr);
  pipe.PollInterval(kFast);
  // One full cycle before the baseline, so that handles opened once and kept are already counted.
  ASSERT_EQ(pipe.Run(Child("")), ShellPipe::RunStarted);
  pipe.FinishChild(-1);
  const int before = SettledHandleCount();
  // Of each ten rounds two end by themselves, one follows a failed start, one replaces a running
  // child and six are terminated. Every path runs at least 100 times, so one handle lost per round
  // on any of them moves the final count well away from the baseline.
  for (int i = 0; i < 1000; ++i) {
    switch (i % 10) {
      case 0:  // ends by itself, waited for
      case 1:
        ASSERT_EQ(pipe.Run(Child("")), ShellPipe::RunStarted);
        ASSERT_EQ(pipe.FinishChild(-1), 0);
        break;
      case 2:  // a failed start between, then the end noticed by Active
        ASSERT_EQ(pipe.Run("no_such_program_tolvane.exe"), ShellPipe::RunNoProcess);
        ASSERT_EQ(pipe.Run(Child("exit:4")), ShellPipe::RunStarted);
        ASSERT_TRUE(PumpUntil([&] { return !pipe.Active(); }));
        ASSERT_EQ(pipe.FinishChild(), 4);
        break;
      case 3:  // a second start ends the first child
        ASSERT_EQ(pipe.Run(Child("")), ShellPipe::RunStarted);
        ASSERT_EQ(pipe.Run(Child("hang")), ShellPipe::RunStarted);
        ASSERT_EQ(pipe.FinishChild(0), 666);
        break;
      default:  // terminated at once
        ASSERT_EQ(pipe.Run(Child("hang")), ShellPipe::RunStarted);
        ASSERT_EQ(pipe.FinishChild(0), 666);
        break;
    }
  }
  EXPECT_EQ(SettledHandleCount(), before);
}

TEST(ShellPipeLaunch, ACommandLineTooLongIsRefusedNotCut) {
  // Process creation takes 32,767 UTF-16 characters with the final null;
  // a longer line must not start a shortened command.
  const auto lineOf = [](size_t Units, const std::string& Tail) {
    std::string line = Child("cmdline note:");
    // Pads the line to exactly Units UTF-16 characters. Tail is measured after widening because
    // its bytes and characters differ, while the front part is measured in bytes and so has to be
    // plain ASCII.
    line += std::string(Units - line.size() - Widen(Tail).size(), 'x');
    return line + Tail;
  };
  struct Case {
    std::string commandLine;
    bool starts;
  };
  std::string han;
  for (int i = 0; i < 300; ++i) han += "日";  // 900 bytes, 300 characters
  // 32,766 characters and the null just fit; one more does not. With the 300 Han characters the
  // line still has 32,766 characters but 33,366 bytes, so a limit checked in bytes would refuse it
  // wrongly.
  const Case cases[] = {
      {lineOf(32766, ""), true},
      {lineOf(32766, han), true},  // longer than the limit in bytes only
      {lineOf(32767, ""), false},
      {lineOf(40000, ""), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.commandLine.size()) + " bytes");
    if (c.starts) {
      const RunResult run = RunToEnd(c.commandLine);
      ASSERT_TRUE(run.finished);
      // A plain comparison, so that a failure prints the size and not two lines of some 32,000
      // characters.
      EXPECT_TRUE(run.output == c.commandLine + "\r\n") << run.output.size();
    } else {
      ShellPipe pipe(nullptr);
      pipe.PollInterval(kFast);
      EXPECT_EQ(pipe.Run(c.commandLine), ShellPipe::RunNoProcess);
      EXPECT_FALSE(ShellPipeTestAccess::TimerEnabled(pipe));
    }
  }
}

// The child's standard output on a file of the host's (as a Decompile's
// tool writes its temporary file): the output lands in the file, the error
// output on the pipe, and the child inherits exactly its three handles.
TEST(ShellPipeLaunch, StandardOutputCanGoToAFileByHandle) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // The process id keeps test processes that run at the same time off each other's file.
  const std::string path = std::string(temp) + "tolvane-pipe-out-" + std::to_string(GetCurrentProcessId()) + ".txt";
  UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file);
  Recorder events;
  ShellPipe pipe(&events);
  pipe.PollInterval(kFast);
  events.pipe = &pipe;
  events.takeAll = true;
  ShellPipe::RunOptions options;
  options.StdOutput = file.get();
  // "to-file" and the handle list go to the file, "to-pipe" goes through the error output to the
  // control.
  ASSERT_EQ(pipe.Run(Child("text:to-file etext:to-pipe handles exit:7"), options), ShellPipe::RunStarted);
  file.reset();  // the child holds its own
  EXPECT_NE(pipe.ChildProcessId(), 0u);
  ASSERT_TRUE(PumpUntil([&] { return events.Finished(); }));
  const ShellPipe::ChildEnd end = pipe.FinishChildEnd();
  EXPECT_TRUE(end.Held && end.CodeRead);
  EXPECT_EQ(end.ExitCode, 7);
  EXPECT_EQ(pipe.ChildProcessId(), 0u);
  EXPECT_EQ(events.received, "to-pipe");

  std::string written(4096, '\0');
  // The open shares reading only, so it succeeds only once the last handle that can write is
  // closed: the host's, reset above, and the child's.
  UniqueHandle in(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(in.get(), written.data(), static_cast<DWORD>(written.size()), &got, nullptr));
  written.resize(got);
  in.reset();
  DeleteFileA(path.c_str());
  ASSERT_EQ(written.compare(0, 7, "to-file"), 0) << written;
  // inheritable=<list> std=<in>,<out>,<err>: three handles, all different.
  const std::size_t list = written.find("inheritable=") + 12, std = written.find(" std=");
  ASSERT_NE(std, std::string::npos) << written;
  std::vector<std::string> inherited, standard;
  for (const auto& [from, to, into] :
       {std::tuple{list, std, &inherited}, std::tuple{std + 5, written.find('\r', std), &standard}}) {
    const std::string text = written.substr(from, to - from);
    for (std::size_t at = 0; at <= text.size();) {
      // Clamping to the text's size lets the last entry, which has no comma after it, take the
      // same path; at then passes the end and the loop stops.
      const std::size_t comma = std::min(text.find(',', at), text.size());
      into->push_back(text.substr(at, comma - at));
      at = comma + 1;
    }
  }
  std::sort(inherited.begin(), inherited.end());
  std::vector<std::string> expected = standard;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(inherited, expected) << written;
  EXPECT_EQ(std::set<std::string>(standard.begin(), standard.end()).size(), 3u) << written;
}

// An exit code that cannot be read is told apart from any a child ends with
// (it was taken as 0, a success).
TEST(ShellPipeLaunch, AnExitCodeThatCannotBeReadIsNotZero) {
  Recorder events;
  ShellPipe pipe(&events);
  pipe.PollInterval(kFast);
  ASSERT_EQ(pipe.Run(Child("exit:0")), ShellPipe::RunStarted);
  // The process handle swapped for one that may only wait.
  HANDLE limited = OpenProcess(SYNCHRONIZE, FALSE, pipe.ChildProcessId());
  ASSERT_NE(limited, nullptr);
  // Takes over the control's original handle, which closes at the end of the test; the control now
  // owns the limited one. Waiting on that works, so the end is still noticed, but reading the exit
  // code needs a query right that it lacks.
  const UniqueHandle real(ShellPipeTestAccess::SwapProcess(pipe, limited));
  ASSERT_TRUE(PumpUntil([&] { return events.Finished(); }));
  const ShellPipe::ChildEnd end = pipe.FinishChildEnd();
  EXPECT_TRUE(end.Held);
  EXPECT_FALSE(end.CodeRead);
  EXPECT_EQ(end.ReadError, static_cast<uint32_t>(ERROR_ACCESS_DENIED));

  ASSERT_EQ(pipe.Run(Child("exit:0")), ShellPipe::RunStarted);
  const UniqueHandle real2(
      ShellPipeTestAccess::SwapProcess(pipe, OpenProcess(SYNCHRONIZE, FALSE, pipe.ChildProcessId())));
  // A code that cannot be read still releases the child, as the NothingHeld after it shows.
  EXPECT_EQ(pipe.FinishChild(-1), ShellPipe::ExitCodeUnread);
  EXPECT_EQ(pipe.FinishChild(), ShellPipe::NothingHeld);
}

// Children started on threads of their own, several at once, each then taken
// in by a pipe of its own on the pipes' thread, run there as Run's children
// do. A child that no pipe takes ends; a failed start brings its reason and
// leaves the child held as it was.
TEST(ShellPipeLaunch, ChildrenStartedOnOtherThreadsAreTakenInByTheirPipes) {
  // Joined before it returns, so the thread that started the child is gone by the time a pipe
  // takes the child in.
  const auto launchOnAThread = [](const std::string& CommandLine) {
    ShellPipe::Launched launched;
    std::thread([&] { launched = ShellPipe::Launch(CommandLine, {}); }).join();
    return launched;
  };
  constexpr int kAtOnce = 4;
  // Sized before the threads start: each writes to its own element and the vector never moves, so
  // no lock is needed. The joins come before the results are read.
  std::vector<ShellPipe::Launched> launched(kAtOnce);
  std::vector<std::thread> starters;
  for (int i = 0; i < kAtOnce; ++i)
    starters.emplace_back([&launched, i] { launched[i] = ShellPipe::Launch(Child("exit:" + std::to_string(i)), {}); });
  for (std::thread& starter : starters) starter.join();
  std::vector<std::unique_ptr<ShellPipe>> pipes;
  for (int i = 0; i < kAtOnce; ++i) {
    ASSERT_EQ(launched[i].Result(), ShellPipe::RunStarted);
    pipes.push_back(std::make_unique<ShellPipe>(nullptr));
    pipes.back()->PollInterval(kFast);
    ASSERT_EQ(pipes.back()->Run(std::move(launched[i])), ShellPipe::RunStarted);
  }
  for (int i = 0; i < kAtOnce; ++i) {
    ASSERT_TRUE(PumpUntil([&] { return !pipes[i]->Active(); }));
    // The exit code equals the index, which proves that each pipe took in its own child and not a
    // neighbour's.
    EXPECT_EQ(pipes[i]->FinishChild(), i);
  }

  {
    ShellPipe::Launched untaken = launchOnAThread(Child("sleep:60000"));
    ASSERT_EQ(untaken.Result(), ShellPipe::RunStarted);
    // Opened before the drop, while the id surely still belongs to this child.
    WatchedProcess child(untaken.ProcessId());
    ASSERT_TRUE(child);
    untaken = ShellPipe::Launched();  // dropped
    EXPECT_TRUE(Ended(child.get()));
    EXPECT_EQ(ExitCodeOf(child.get()), 666u);
  }

  Recorder events;
  ShellPipe pipe(&events);
  pipe.PollInterval(kFast);
  ASSERT_EQ(pipe.Run(launchOnAThread(Child("sleep:60000"))), ShellPipe::RunStarted);
  WatchedProcess held(pipe.ChildProcessId());
  ASSERT_TRUE(held);
  // The reason has to travel inside the Launched, because the system keeps its last error per
  // thread and the starting thread has ended.
  ShellPipe::Launched failed = launchOnAThread("no_such_program_tolvane.exe");
  EXPECT_EQ(failed.Result(), ShellPipe::RunNoProcess);
  EXPECT_EQ(failed.Error(), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(pipe.Run(std::move(failed)), ShellPipe::RunNoProcess);
  EXPECT_EQ(pipe.LastRunError(), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(pipe.ChildProcessId(), GetProcessId(held.get()));
  EXPECT_TRUE(pipe.Active());
  pipe.FinishChild(0);
  EXPECT_TRUE(Ended(held.get()));
}

// The system's reason for a failed start is kept until the next start.
TEST(ShellPipeLaunch, AFailedStartKeepsTheSystemsReason) {
  Recorder events;
  ShellPipe pipe(&events);
  pipe.PollInterval(kFast);
  EXPECT_EQ(pipe.Run("no_such_program_tolvane.exe"), ShellPipe::RunNoProcess);
  EXPECT_EQ(pipe.LastRunError(), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
  // Too long a line is a different failure with a reason of its own, which must replace the
  // earlier one; the successful start below sets it back to 0.
  EXPECT_EQ(pipe.Run(std::string(40000, 'a')), ShellPipe::RunNoProcess);
  EXPECT_EQ(pipe.LastRunError(), static_cast<uint32_t>(ERROR_FILENAME_EXCED_RANGE));
  ASSERT_EQ(pipe.Run(Child("exit:0")), ShellPipe::RunStarted);
  EXPECT_EQ(pipe.LastRunError(), 0u);
  pipe.FinishChild(-1);
}

// The child's end is the end of its run: a grandchild that holds the pipe
// open and writes without end is ended with the job a moment later, and the
// exit code is the child's own.
TEST(ShellPipeLaunch, AFloodingGrandchildDoesNotKeepTheRunOpen) {
  Recorder events;
  ShellPipe pipe(&events);
  pipe.PollInterval(kFast);
  events.pipe = &pipe;
  events.takeAll = true;
  ASSERT_EQ(pipe.Run(Child("spawnflood sleep:200 exit:9")), ShellPipe::RunStarted);
  // The grandchild keeps the pipe's write end open and full of data, so neither a broken pipe nor
  // an empty one can mark the end here; it has to come from the child's own exit.
  ASSERT_TRUE(PumpUntil([&] { return events.Finished(); }, 20000)) << "the run never ended";
  WatchedProcess grandchild(ValueAfter(events.received, "grandchild"));
  ASSERT_TRUE(grandchild) << events.received.substr(0, 200);
  EXPECT_NE(events.received.find("fffff"), std::string::npos);  // what it wrote in the grace was read
  EXPECT_EQ(pipe.FinishChild(), 9);
  EXPECT_TRUE(Ended(grandchild.get())) << "the grandchild outlived the child's run";
}

}  // namespace tolvane
