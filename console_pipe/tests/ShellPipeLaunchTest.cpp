// Launch, end and lifecycle of the console pipe control, with real children.
#include "PipeTestSupport.h"
#include "ShellPipeTestAccess.h"
#include "UniqueHandle.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Poll interval in milliseconds for tests that wait on the control. 10 is the smallest value
// PollIntervalRangeAndSavedValue sees accepted, so a wait costs far less than it would at the
// default 250.
constexpr int32_t kFast = 10;

// Runs Args in the test child on Pipe and pumps until its output holds Key=.
DWORD RunAndGet(ShellPipe& Pipe, Recorder& Events, const std::string& Args, const std::string& Key) {
    // EXPECT and not ASSERT, because gtest's fatal assertions can only be used in functions that
    // return void.
    EXPECT_EQ(Pipe.Run(Child(Args)), ShellPipe::RunStarted);
    // The output may arrive in pieces, so finding the key alone could yield half a number; the
    // line break after it shows that the value is complete. The callers set events.pipe and
    // takeAll first, so that the text reaches received.
    EXPECT_TRUE(PumpUntil([&] { return Events.received.find(Key + "=") != std::string::npos &&
                                       Events.received.find('\n', Events.received.find(Key + "=")) != std::string::npos; }));
    return ValueAfter(Events.received, Key);
}

// The message pump opens a handle of its own the first time it waits.
int SettledHandleCount() {
    // Pumping before the count puts the pump's own handle into the "before" figure as well as the
    // "after" one; otherwise the first wait in between would look like a leak.
    PumpFor(10);
    return CountHandles();
}

// False means that the process was still running after WaitMs, so a short wait also serves to show
// that a process is alive.
bool Ended(HANDLE Process, DWORD WaitMs = 5000) { return WaitForSingleObject(Process, WaitMs) == WAIT_OBJECT_0; }

DWORD ExitCodeOf(HANDLE Process) {
    // A value that no test here expects, so a failed query shows up as a mismatch.
    DWORD code = 12345;
    GetExitCodeProcess(Process, &code);
    return code;
}

}  // namespace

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
    EXPECT_FALSE(pipe.HasLine());
    EXPECT_EQ(pipe.GetData(), "");
    EXPECT_EQ(pipe.GetLine(), "");

    ASSERT_EQ(pipe.Run(Child("exit:3")), ShellPipe::RunStarted);
    ASSERT_TRUE(PumpUntil([&] { return !pipe.Active(); }));
    EXPECT_FALSE(pipe.Active());
    // The exit code is kept after the end has been noticed: the first FinishChild returns 3 and
    // lets go of the child, the next finds nothing held. The 400 ms limit lies below the default
    // wait, which the "hang" case of the next but one test puts at 450 ms or more.
    const DWORD start = GetTickCount();
    EXPECT_EQ(pipe.FinishChild(), 3);
    EXPECT_LT(GetTickCount() - start, 400u) << "a child that has ended is not waited for";
    EXPECT_EQ(pipe.FinishChild(), ShellPipe::NothingHeld);
    EXPECT_TRUE(events.events.empty()) << Describe(events.events);
}

TEST(ShellPipeLaunch, ActiveUntilTheChildEnds) {
    ShellPipe pipe(nullptr, kFast);
    ASSERT_EQ(pipe.Run(Child("sleep:300")), ShellPipe::RunStarted);
    EXPECT_TRUE(pipe.Active());
    ASSERT_TRUE(PumpUntil([&] { return !pipe.Active(); }));
    EXPECT_FALSE(pipe.Active());
    EXPECT_EQ(pipe.FinishChild(), 0);
}

TEST(ShellPipeLaunch, FinishChildWaitsThenTerminates) {
    struct Case {
        const char* args;
        int32_t waitMs;
        int32_t killCode;
        DWORD expected;
        DWORD minElapsed;
    };
    // With "hang" the kill code must come back: after the default wait, at once for 0, and after
    // 200 ms. With "sleep:100 exit:9" the child's own 9 wins over 666, and a wait of -1 lasts
    // until the child ends. The minimum times are set a little under the real waits because
    // GetTickCount advances in coarse steps.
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
        ShellPipe pipe(&events, kFast);
        ASSERT_EQ(pipe.Run(Child(c.args)), ShellPipe::RunStarted);
        const DWORD start = GetTickCount();
        // The cast lets a kill code of -1 compare equal to 0xFFFFFFFF, the form in which Windows
        // keeps exit codes.
        EXPECT_EQ(static_cast<DWORD>(pipe.FinishChild(c.waitMs, c.killCode)), c.expected);
        EXPECT_GE(GetTickCount() - start, c.minElapsed);
        EXPECT_FALSE(ShellPipeTestAccess::TimerEnabled(pipe));
        // Six poll intervals, enough for an event raised late to be recorded.
        PumpFor(60);
        EXPECT_TRUE(events.events.empty()) << "no ChildFinished for a child finished while active: "
                                           << Describe(events.events);
    }
}

TEST(ShellPipeLaunch, FinishChildEmptiesBothBuffers) {
    Recorder events;
    ShellPipe pipe(&events, kFast);
    events.pipe = &pipe;
    ASSERT_EQ(pipe.Run(Child("text:abc\\r\\n hang")), ShellPipe::RunStarted);
    // "abc" with CR LF makes 5 bytes. takeAll is not set yet, so the text stays in the control's
    // buffer, and "hang" keeps the child from ending before FinishChild.
    ASSERT_TRUE(PumpUntil([&] { return pipe.Length() == 5; }));
    pipe.SendData("queued");
    EXPECT_EQ(pipe.FinishChild(0), 666);
    EXPECT_EQ(pipe.Length(), 0);
    // What was queued for that child must not reach the next one.
    ASSERT_EQ(pipe.Run(Child("echo")), ShellPipe::RunStarted);
    // Text is taken only from here on, so anything left from the first child, whether its "abc" or
    // the "queued" echoed back, would appear in received. Closing the pipe gives the echo child
    // the end of its input.
    events.takeAll = true;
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
    // A bare name, a quoted full path, and a program that exists but is given a missing folder:
    // each must fail in the same way.
    const Case cases[] = {
        {"no_such_program_tolvane.exe", ""},
        {"\"" + ProgramDir() + "\\no_such_program_tolvane.exe\" x", ""},
        {Child("exit:1"), std::string(temp) + "no_such_dir_tolvane\\deeper"},
    };
    Recorder events;
    ShellPipe pipe(&events, kFast);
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
    // Whatever a failed start had opened by then must be closed again.
    EXPECT_EQ(SettledHandleCount(), before);
    EXPECT_TRUE(events.events.empty()) << Describe(events.events);
}

TEST(ShellPipeLaunch, CurrentDirectoryOfTheChild) {
    char here[MAX_PATH], temp[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, here);
    GetTempPathA(MAX_PATH, temp);
    std::string tempDir(temp);
    // GetTempPathA ends its path with a backslash, which the child's report of its folder does not
    // have.
    if (!tempDir.empty() && tempDir.back() == '\\') tempDir.pop_back();
    // An empty folder name means that the child inherits the folder of the test itself.
    for (const auto& [dir, expected] : {std::pair<std::string, std::string>{"", here}, {tempDir, tempDir}}) {
        Recorder events;
        ShellPipe pipe(&events, kFast);
        events.pipe = &pipe;
        events.takeAll = true;
        ASSERT_EQ(pipe.Run(Child("dir"), dir), ShellPipe::RunStarted);
        ASSERT_TRUE(PumpUntil([&] { return events.Finished(); }));
        EXPECT_EQ(_stricmp(events.received.c_str(), (expected + "\r\n").c_str()), 0) << events.received;
        pipe.FinishChild();
    }
}

TEST(ShellPipeLaunch, PollIntervalRangeAndSavedValue) {
    ShellPipe pipe(nullptr);
    EXPECT_EQ(pipe.PollInterval(), 250);
    EXPECT_EQ(pipe.PollIntervalToSave(), std::nullopt);
    // The order matters: 1000 comes last and is the value that must survive the rejected ones
    // below.
    for (int32_t ok : {65535, 10, 250, 1000}) {
        pipe.PollInterval(ok);
        EXPECT_EQ(pipe.PollInterval(), ok);
    }
    EXPECT_EQ(pipe.PollIntervalToSave(), 1000);
    for (int32_t bad : {65536, -1, 9, 0, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(bad);
        try {
            pipe.PollInterval(bad);
            ADD_FAILURE() << "accepted";
        } catch (const ShellPipeError& e) {
            EXPECT_EQ(e.Number, static_cast<int32_t>(0x80042B02u));
            EXPECT_EQ(e.Source, "ShellPipe.PollInterval");
            EXPECT_EQ(e.Description, "PollInterval outside valid range 0-65535");
        }
        EXPECT_EQ(pipe.PollInterval(), 1000);
    }
    // What counts is the difference from the default, not whether a value was ever set: back at
    // 250 there is nothing to save.
    pipe.PollInterval(250);
    EXPECT_EQ(pipe.PollIntervalToSave(), std::nullopt);

    ShellPipe saved(nullptr, 40);
    EXPECT_EQ(saved.PollInterval(), 40);
    EXPECT_EQ(saved.PollIntervalToSave(), 40);
    EXPECT_THROW(ShellPipe(nullptr, 70000), ShellPipeError);
    EXPECT_THROW(ShellPipe(nullptr, -5), ShellPipeError);
}

TEST(ShellPipeLaunch, TeardownEndsTheChildAndItsGrandchild) {
    Recorder events;
    auto pipe = std::make_unique<ShellPipe>(&events, kFast);
    events.pipe = pipe.get();
    events.takeAll = true;
    // Waiting for the pid line covers both processes, since "spawn" stands before "pid" and its
    // grandchild line is written first.
    const DWORD grandchildId = RunAndGet(*pipe, events, "spawn:60000 pid hang", "pid");
    // Both processes are opened before the teardown: an open handle keeps the exit code readable
    // and the id from being reused after the process has ended.
    WatchedProcess child(ValueAfter(events.received, "pid"));
    WatchedProcess grandchild(ValueAfter(events.received, "grandchild"));
    ASSERT_NE(grandchildId, 0u);
    ASSERT_TRUE(child);
    ASSERT_TRUE(grandchild);
    const DWORD start = GetTickCount();
    pipe.reset();
    EXPECT_GE(GetTickCount() - start, 450u) << "the child gets its 500 ms first";
    ASSERT_TRUE(Ended(child.get()));
    ASSERT_TRUE(Ended(grandchild.get())) << "the grandchild outlived the teardown";
    EXPECT_EQ(ExitCodeOf(child.get()), 666u);
    // The same code on both shows that the teardown terminated the grandchild too; its 60000 ms
    // were far from over.
    EXPECT_EQ(ExitCodeOf(grandchild.get()), 666u);
}

TEST(ShellPipeLaunch, TeardownLetsAChildEndWithinItsGrace) {
    Recorder events;
    auto pipe = std::make_unique<ShellPipe>(&events, kFast);
    events.pipe = pipe.get();
    events.takeAll = true;
    RunAndGet(*pipe, events, "pid sleep:150 exit:5", "pid");
    WatchedProcess child(ValueAfter(events.received, "pid"));
    ASSERT_TRUE(child);
    const DWORD start = GetTickCount();
    pipe.reset();
    // Less than the full 500 ms: the teardown returns once the child has ended, and the child's
    // own code 5 stands instead of 666.
    EXPECT_LT(GetTickCount() - start, 450u);
    ASSERT_TRUE(Ended(child.get()));
    EXPECT_EQ(ExitCodeOf(child.get()), 5u);
}

TEST(ShellPipeLaunch, TerminationEndsTheToolUnderCmd) {
    Recorder events;
    ShellPipe pipe(&events, kFast);
    events.pipe = &pipe;
    events.takeAll = true;
    // The process held here is cmd.exe and the tool is its child, so ending the held process alone
    // would leave the tool running. cmd strips the outer pair of quotes.
    ASSERT_EQ(pipe.Run("cmd /c \"" + Child("pid hang") + "\""), ShellPipe::RunStarted);
    ASSERT_TRUE(PumpUntil([&] { return events.received.find("\r\n") != std::string::npos; }));
    WatchedProcess tool(ValueAfter(events.received, "pid"));
    ASSERT_TRUE(tool) << events.received;
    EXPECT_EQ(pipe.FinishChild(100, 4321), 4321);
    ASSERT_TRUE(Ended(tool.get())) << "the tool under cmd.exe kept running";
    EXPECT_EQ(ExitCodeOf(tool.get()), 4321u);
}

TEST(ShellPipeLaunch, RunWhileActiveReleasesTheEarlierChildWithoutEndingIt) {
    Recorder events;
    ShellPipe pipe(&events, kFast);
    events.pipe = &pipe;
    const int before = SettledHandleCount();
    ASSERT_EQ(pipe.Run(Child("text:one pid hang")), ShellPipe::RunStarted);
    ASSERT_TRUE(PumpUntil([&] { return pipe.HasLine(); }));
    // Closing the job handle of the earlier child must not end it; its text stays in front.
    ASSERT_EQ(pipe.Run(Child("text:two")), ShellPipe::RunStarted);
    events.takeAll = true;
    ASSERT_TRUE(PumpUntil([&] { return events.Finished(); }));
    // "one" has no line break, so the pid text follows it directly. The second child's "two" must
    // come after the whole of the first one's output.
    EXPECT_EQ(events.received.substr(0, 7), "onepid=") << events.received;
    EXPECT_EQ(events.received.substr(events.received.size() - 5), "\r\ntwo") << events.received;
    EXPECT_EQ(pipe.FinishChild(), 0);
    // Only the second child reports its end; the released one raises no event.
    EXPECT_EQ(events.Count(PipeEvent::Finished), 1);
    WatchedProcess earlier(ValueAfter(events.received, "pid"));
    ASSERT_TRUE(earlier);
    EXPECT_FALSE(Ended(earlier.get(), 200)) << "the released child was ended";
    TerminateProcess(earlier.get(), 1);
    ASSERT_TRUE(Ended(earlier.get()));
    // The test's own handle to the released child must go before the count, or it would pass for a
    // leak.
    earlier.reset();
    EXPECT_EQ(SettledHandleCount(), before);
}

TEST(ShellPipeLaunch, ManyRunFinishCyclesLeakNoHandle) {
    ShellPipe pipe(nullptr, kFast);
    // One full cycle first, so that whatever is loaded or opened once for good is already in the
    // count.
    ASSERT_EQ(pipe.Run(Child("")), ShellPipe::RunStarted);
    pipe.FinishChild(-1);
    const int before = SettledHandleCount();
    // Each kind of cycle runs at least 100 times, so even one handle lost per cycle of a single
    // kind would put the final count off by 100.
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
        case 3:  // a second start releases the first child, which ends by itself
            // This child ends without help, so no process is left behind when the next start
            // releases it.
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
