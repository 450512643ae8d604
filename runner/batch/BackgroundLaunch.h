// BackgroundLaunch: one child's start on a thread of the system's pool.
// Process creation costs Wine about 28 ms, most of it waiting for the new
// process to come up; a batch that started its jobs on the window's thread
// spent more than half of that thread's time there (bench_batch, 100 jobs
// eight at once: 2.95 s of 5.6 s busy), so the window answered late and the
// jobs started no faster than one after another.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "base/Base.h"
#include "pipe/ShellPipe.h"
#include "runner/batch/PoolDone.h"
#include "services/files/JobFiles.h"

namespace tolvane {

// The temporary file a Decompile's tool writes, opened for the tool's
// standard output; shared for reading and deleting (the file is renamed over
// NAME.txt while a process ended a moment ago may still hold it).
UniqueHandle OpenForTool(const std::string& File);

class BackgroundLaunch {
 public:
  // A Decompile's NAME.txt in the making, made on the same thread before the
  // tool starts (its temporary beside Target, the tool's standard output):
  // on the window's thread it cost 0.84 ms a job (bench_batch, 15 at once).
  struct Output {
    std::string Target;
    std::string Source;
  };
  // What became of it: the pending file (its Error set when it could not be
  // made), and OpenError when it was made but could not be opened for the
  // tool; the tool did not start then.
  struct MadeOutput {
    std::unique_ptr<PendingFile> File;
    uint32_t OpenError = 0;
    bool Failed() const { return File && (File->Error() != 0 || OpenError != 0); }
  };

  // Starts CommandLine (ShellPipe::Launch) on a thread of the pool (on this
  // one when the pool takes no work) and posts Message with WParam 0 and
  // LParam Ticket to Window once it is done. OutputFile, the child's
  // standard output when set, stays open until then. EndedMessage, when not
  // 0: the same thread then waits for the child's end and posts that, the
  // same way (the window's thread has no wait of its own to register and
  // take down: those cost it 0.83 ms a job under Wine, bench_batch 300).
  BackgroundLaunch(HWND Window, UINT Message, LPARAM Ticket, std::string CommandLine, ShellPipe::RunOptions Options,
                   UniqueHandle OutputFile, Output MakeOutput = {}, UINT EndedMessage = 0);
  // Waits for the start; a child not taken ends with its job.
  ~BackgroundLaunch();
  BackgroundLaunch(const BackgroundLaunch&) = delete;
  BackgroundLaunch& operator=(const BackgroundLaunch&) = delete;

  LPARAM Ticket() const { return work_->Done.Ticket(); }
  // Waits for the start and gives it; once.
  ShellPipe::Launched Take();
  // Waits for the start and gives the output made for it; once.
  MadeOutput TakeOutput();

 private:
  // What the pool's thread works with; it holds a share until it is done.
  struct Work {
    Work(HWND Window, UINT Message, LPARAM Ticket) : Done(Window, Message, Ticket) {}
    PoolDone Done;  // once Launched and Made are written
    UINT EndedMessage = 0;
    std::string CommandLine;
    ShellPipe::RunOptions Options;
    UniqueHandle OutputFile;
    ShellPipe::Launched Launched;
    Output Wanted;
    MadeOutput Made;
    void Run(PTP_CALLBACK_INSTANCE Instance);
    bool Prepare();
  };
  static void CALLBACK PoolCallback(PTP_CALLBACK_INSTANCE Instance, PVOID Context);

  std::shared_ptr<Work> work_;
};

}  // namespace tolvane
