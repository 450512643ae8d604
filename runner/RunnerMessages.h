// The messages and timers of the runner's hidden window, and the batch's
// poll, which the runner's types share.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvane {

// Posted when a batch's job has ended: the next one starts from the loop,
// not inside the pipe event that told the end.
inline constexpr UINT kRunBatchMessage = WM_APP + 1;
// Posted when a single job that asks has ended; retried from a timer while a
// tick runs or a box of the listener's is open.
inline constexpr UINT kAskReplaceMessage = WM_APP + 2;
// Posted from the thread pool when a batch's job's tool has ended (LParam:
// its job): its pipe polls at once. With several jobs at once each pipe polls
// only every N x 40 ms, and a job's end waited for that (bench_batch, 100
// scripts: one at a time 1.31x the serial loop before, 1.15x after; two at
// once 0.91x before, 0.76x after).
inline constexpr UINT kChildEndedMessage = WM_APP + 3;
// Posted from a batch job's start thread when its tool has started, or could
// not be (LParam: the start's ticket).
inline constexpr UINT kChildStartedMessage = WM_APP + 4;
// Posted when a Decompile All's last job has ended with texts that differ
// from the user's: its one question, from the loop (retried as above).
inline constexpr UINT kAskBatchEndMessage = WM_APP + 5;
// Posted from a batch job's start thread when the tool it started has ended
// (LParam: the start's ticket); as kChildEndedMessage.
inline constexpr UINT kStartedChildEndedMessage = WM_APP + 6;
// Posted from the pool when a batch Decompile's text has been compared with
// NAME.txt, and put in place when new (LParam: the work's ticket).
inline constexpr UINT kOutputPlacedMessage = WM_APP + 7;
inline constexpr UINT_PTR kAskReplaceTimer = 1;
inline constexpr UINT kAskReplaceRetryMs = 100;
// The start-up run's note that it still runs, after Job::kStillRunningMs.
inline constexpr UINT_PTR kStillRunningTimer = 2;
// While an ended input waits for the tool to take what was sent before it.
// The pipe writes at its own ticks (every 250 ms while idle), so a look
// every 50 ms closes the input within a tick of its last write.
inline constexpr UINT_PTR kEndInputTimer = 3;
inline constexpr UINT kEndInputPollMs = 50;
inline constexpr UINT_PTR kAskBatchEndTimer = 4;

// A job's end is seen by the pipe's next poll. At the usual 250 ms that is
// some 110 ms a job on average: 300 small Decompiles took 96 s against 63 s
// for their bare command lines. A batch polls every 40 ms (an idle poll costs
// next to nothing): then 67 s against 71 s for the bare lines in one run.
inline constexpr int32_t kBatchPollMs = 40;

}  // namespace tolvane
